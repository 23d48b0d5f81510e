// channel_kernels.cpp - the read-back's and the equaliser's sample loops.
#include "signal_models/channel_kernels.h"

#include "kernels/vector_support.h"
#include "main_window/simulation/channel_model.h"

#include <algorithm>

namespace {

// h at a moved transition, as LorentzianPulse forms it.
inline double MovedPulse(double time, double centre, double scale)
{
    const double u = (time - centre) * scale;
    return 1.0 / (1.0 + u * u);
}

}  // namespace

// One transition after the other over all the samples: each sample still
// takes its terms in the list's order.
void ReadBackPortable(const ReadBackTables& tables, const ChannelTransition* transitions, int count,
    int firstSample, double* out, int samples)
{
    std::fill(out, out + samples, 0.0);
    for (int k = 0; k < count; ++k) {
        const ChannelTransition& transition = transitions[k];
        const double sign = transition.sign;
        const int first = firstSample - kSamplesPerBit * transition.cell;
        if (transition.offset == 0.0) {
            const double* pulse = tables.pulse + first;
            for (int i = 0; i < samples; ++i)
                out[i] = out[i] + sign * pulse[i];
        } else {
            const double* time = tables.time + first;
            const double centre = tables.centre + transition.offset;
            for (int i = 0; i < samples; ++i)
                out[i] = out[i] + sign * MovedPulse(time[i], centre, tables.scale);
        }
    }
}

void EqualisePortable(
    const double* weights, int taps, const double* readBack, double* out, int samples)
{
    std::fill(out, out + samples, 0.0);
    for (int j = 0; j < taps; ++j) {
        const double w = weights[j];
        const double* r = readBack + kSamplesPerBit * (taps - 1 - j);
        for (int i = 0; i < samples; ++i)
            out[i] = out[i] + w * r[i];
    }
}

#ifdef KERNELS_HAVE_AVX2

namespace {

// A block of samples whose sums stay in registers while every transition
// or tap passes over them. Products and sums are separate instructions:
// intrinsics are never fused.
constexpr int kLanes = 4;
constexpr int kVectors = 8;
constexpr int kBlock = kLanes * kVectors;
// Transitions whose table rows one pass over the blocks reads: little
// enough to stay in the first-level cache as the blocks move on.
constexpr int kGroupTransitions = 32;

// How a transition's term is formed: from the pulse table, its sign as an
// addition or a subtraction (the same bits as adding sign * h), or
// evaluated at its moved time.
enum class Term : unsigned char {
    kAdded,
    kSubtracted,
    kMoved
};

// One group's terms: the table row (or time row, for a moved transition)
// at the span's first sample, and how the term is formed.
struct Group {
    const double* row[kGroupTransitions];
    Term term[kGroupTransitions];
    const ChannelTransition* transitions;
    int members;
    bool moves;
    bool first;  // the first group: the sums start from 0, not from out
};

__attribute__((target("avx"))) __m256d StartingSum(const Group& group, const double* out)
{
    return group.first ? _mm256_setzero_pd() : _mm256_loadu_pd(out);
}

// A block of a group with no moved transition: eight sums in registers.
// On its own, so that the moved transitions' constants take none of them.
__attribute__((target("avx"), noinline)) void AddTableBlock(const Group& group, int at, double* out)
{
    __m256d sum[kVectors];
    for (int v = 0; v < kVectors; ++v)
        sum[v] = StartingSum(group, out + kLanes * v);
    for (int k = 0; k < group.members; ++k) {
        const double* pulse = group.row[k] + at;
        if (group.term[k] == Term::kAdded) {
            for (int v = 0; v < kVectors; ++v)
                sum[v] = _mm256_add_pd(sum[v], _mm256_loadu_pd(pulse + kLanes * v));
        } else {
            for (int v = 0; v < kVectors; ++v)
                sum[v] = _mm256_sub_pd(sum[v], _mm256_loadu_pd(pulse + kLanes * v));
        }
    }
    for (int v = 0; v < kVectors; ++v)
        _mm256_storeu_pd(out + kLanes * v, sum[v]);
}

// Half a block of a group with moved transitions, whose divisions take
// the time.
__attribute__((target("avx"), noinline)) void AddMovedHalfBlock(
    const Group& group, const ReadBackTables& tables, int at, double* out)
{
    constexpr int kHalf = kVectors / 2;
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d scale = _mm256_set1_pd(tables.scale);
    __m256d sum[kHalf];
    for (int v = 0; v < kHalf; ++v)
        sum[v] = StartingSum(group, out + kLanes * v);
    for (int k = 0; k < group.members; ++k) {
        const double* row = group.row[k] + at;
        if (group.term[k] == Term::kAdded) {
            for (int v = 0; v < kHalf; ++v)
                sum[v] = _mm256_add_pd(sum[v], _mm256_loadu_pd(row + kLanes * v));
        } else if (group.term[k] == Term::kSubtracted) {
            for (int v = 0; v < kHalf; ++v)
                sum[v] = _mm256_sub_pd(sum[v], _mm256_loadu_pd(row + kLanes * v));
        } else {
            const ChannelTransition& transition = group.transitions[k];
            const __m256d sign = _mm256_set1_pd(transition.sign);
            const __m256d centre = _mm256_set1_pd(tables.centre + transition.offset);
            for (int v = 0; v < kHalf; ++v) {
                const __m256d u = _mm256_mul_pd(
                    _mm256_sub_pd(_mm256_loadu_pd(row + kLanes * v), centre), scale);
                const __m256d h = _mm256_div_pd(one, _mm256_add_pd(one, _mm256_mul_pd(u, u)));
                sum[v] = _mm256_add_pd(sum[v], _mm256_mul_pd(sign, h));
            }
        }
    }
    for (int v = 0; v < kHalf; ++v)
        _mm256_storeu_pd(out + kLanes * v, sum[v]);
}

}  // namespace

// The transitions are taken a group at a time over every block, the sums
// carried in out between groups, so that the part of the tables a group
// reads stays in the first-level cache while the blocks pass; each sample
// still takes its terms in the list's order.
__attribute__((target("avx"))) void ReadBackAvx(const ReadBackTables& tables,
    const ChannelTransition* transitions, int count, int firstSample, double* out, int samples)
{
    const int blocked = samples / kBlock * kBlock;
    for (int start = 0; start == 0 || start < count; start += kGroupTransitions) {
        Group group;
        group.transitions = transitions + start;
        group.members = std::min(count - start, kGroupTransitions);
        group.moves = false;
        group.first = start == 0;
        for (int k = 0; k < group.members; ++k) {
            const ChannelTransition& transition = group.transitions[k];
            const int first = firstSample - kSamplesPerBit * transition.cell;
            const bool moved = transition.offset != 0.0;
            group.row[k] = moved ? tables.time + first : tables.pulse + first;
            group.term[k] = moved     ? Term::kMoved
                : transition.sign > 0 ? Term::kAdded
                                      : Term::kSubtracted;
            group.moves = group.moves || moved;
        }
        for (int i = 0; i < blocked; i += kBlock) {
            if (group.moves) {
                AddMovedHalfBlock(group, tables, i, out + i);
                AddMovedHalfBlock(group, tables, i + kBlock / 2, out + i + kBlock / 2);
            } else {
                AddTableBlock(group, i, out + i);
            }
        }
    }
    ReadBackPortable(
        tables, transitions, count, firstSample + blocked, out + blocked, samples - blocked);
}

__attribute__((target("avx"))) void EqualiseAvx(
    const double* weights, int taps, const double* readBack, double* out, int samples)
{
    int i = 0;
    for (; i + kBlock <= samples; i += kBlock) {
        __m256d sum[kVectors];
        for (__m256d& s : sum)
            s = _mm256_setzero_pd();
        for (int j = 0; j < taps; ++j) {
            const __m256d w = _mm256_set1_pd(weights[j]);
            const double* r = readBack + i + kSamplesPerBit * (taps - 1 - j);
            for (int v = 0; v < kVectors; ++v)
                sum[v] = _mm256_add_pd(sum[v], _mm256_mul_pd(w, _mm256_loadu_pd(r + kLanes * v)));
        }
        for (int v = 0; v < kVectors; ++v)
            _mm256_storeu_pd(out + i + kLanes * v, sum[v]);
    }
    EqualisePortable(weights, taps, readBack + i, out + i, samples - i);
}

#else

void ReadBackAvx(const ReadBackTables& tables, const ChannelTransition* transitions, int count,
    int firstSample, double* out, int samples)
{
    ReadBackPortable(tables, transitions, count, firstSample, out, samples);
}

void EqualiseAvx(const double* weights, int taps, const double* readBack, double* out, int samples)
{
    EqualisePortable(weights, taps, readBack, out, samples);
}

#endif
