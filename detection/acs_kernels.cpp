// acs_kernels.cpp - add-compare-select over the trellis, portable and
// vectorised across states.
#include "detection/acs_kernels.h"

#include "detection/branch_metric.h"
#include "kernels/vector_support.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kLanes = AcsTables::kLanes;

// Traceback steps walked per trellis step: 1.5 walks a window of a block
// and a traceback of up to half a block in a block's time, so that a walk
// ends before the detector starts the next (it finishes a longer one
// itself).
constexpr std::size_t kWalkPerStep = 2;
constexpr std::size_t kWalkPerPair = 3;

template <int S> constexpr int kMemory = S == 4 ? 2 : (S == 8 ? 3 : 4);
template <int S> constexpr uint32_t kStateBits = (uint32_t{1} << S) - 1;

// A step's decisions (bit s: state s's survivor comes from oldest bit 1) as
// the traceback reads them.
template <int S> constexpr uint32_t DecisionWord(uint32_t oneWins)
{
    return (oneWins & kStateBits<S>) << (kMemory<S> - 1);
}

// Lane s takes its candidates from the states (s >> 1) and (s >> 1) | S/2.
// Lanes past S repeat the first S, so that they read only metrics that
// exist.
template <int S, int lanes> struct PredecessorLanes {
    alignas(64) std::array<int32_t, lanes> oldestZero{};
    alignas(64) std::array<int32_t, lanes> oldestOne{};
    constexpr PredecessorLanes()
    {
        for (int lane = 0; lane < lanes; ++lane) {
            oldestZero[lane] = (lane % S) >> 1;
            oldestOne[lane] = ((lane % S) >> 1) | (S / 2);
        }
    }
};

// The state that a two-step path into the state of the lane passes
// through, when the path's second branch drops the oldest bit d2.
constexpr int IntermediateState(int states, int lane, int d2)
{
    return ((lane % states) >> 1) | d2 * (states / 2);
}

// Two steps at once: state s comes through the state
// intermediate[d2][s] = (s >> 1) | d2 * S/2 from the state
// start[d2][d1][s] = (intermediate >> 1) | d1 * S/2.
//
// State q of the first step lies on the paths into the states
// (q << 1) mod S and its successor, through their predecessor with oldest
// bit d2 = q's top bit; the winner of the pair through q at the even one of
// them is q's decision (the second branch adds the same to both sides).
// firstStep[q] is that lane, counted over the paths through d2 = 0 and then
// those through d2 = 1 (16 lanes further), as a two-register gather takes
// it.
template <int S> struct PairLanes {
    alignas(64) std::array<std::array<int32_t, kLanes>, 2> intermediate{};
    alignas(64) std::array<std::array<std::array<int32_t, kLanes>, 2>, 2> start{};
    alignas(64) std::array<int32_t, kLanes> firstStep{};
    constexpr PairLanes()
    {
        for (int q = 0; q < kLanes; ++q) {
            const int state = q % S;
            firstStep[q] = (state & (S / 2 - 1)) * 2 + (state >= S / 2 ? kLanes : 0);
        }
        for (int lane = 0; lane < kLanes; ++lane)
            for (int d2 = 0; d2 < 2; ++d2) {
                const int q = IntermediateState(S, lane, d2);
                intermediate[d2][lane] = q;
                for (int d1 = 0; d1 < 2; ++d1)
                    start[d2][d1][lane] = (q >> 1) | d1 * (S / 2);
            }
    }
};

template <int S>
void AcsPortable(const AcsTables& tables, int32_t* metrics, const float* samples, std::size_t count,
    uint32_t* decisions, TracebackWalk& walk)
{
    TracebackWalk w = walk;
    int32_t current[S], next[S];
    for (int s = 0; s < S; ++s)
        current[s] = metrics[s];
    for (std::size_t n = 0; n < count; ++n) {
        const float y = samples[n] * kSampleScale;
        uint32_t oneWins = 0;
        for (int s = 0; s < S; ++s) {
            const int32_t zero = current[s >> 1] + BranchMetric(y, tables.value[0][s]);
            const int32_t one = current[(s >> 1) | (S / 2)] + BranchMetric(y, tables.value[1][s]);
            next[s] = one < zero ? one : zero;
            oneWins |= uint32_t{one < zero} << s;
        }
        for (int s = 0; s < S; ++s)
            current[s] = next[s];
        decisions[n] = DecisionWord<S>(oneWins);
        WalkBackBy<kWalkPerStep>(w);
    }
    for (int s = 0; s < S; ++s)
        metrics[s] = current[s];
    walk = w;
}

#ifdef KERNELS_HAVE_AVX2

#define ACS_AVX2 __attribute__((target("avx2")))
// The helpers of a kernel melt into its loop: a call would pass the
// registers through memory.
#define ACS_AVX2_HELPER __attribute__((target("avx2"), always_inline)) inline

ACS_AVX2_HELPER __m256i BranchMetrics8(__m256 y, __m256 values)
{
    const __m256 difference = _mm256_sub_ps(y, values);
    const __m256 square = _mm256_mul_ps(difference, difference);
    return _mm256_cvtps_epi32(_mm256_min_ps(square, _mm256_set1_ps(kMaxBranchMetric)));
}

ACS_AVX2_HELPER uint32_t OneWins8(__m256i zero, __m256i one)
{
    return static_cast<uint32_t>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(zero, one))));
}

ACS_AVX2_HELPER __m256i Load8(const int32_t* p)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

// Up to 8 states: one register.
template <int S>
ACS_AVX2 void AcsAvx2Narrow(const AcsTables& tables, int32_t* metrics, const float* samples,
    std::size_t count, uint32_t* decisions, TracebackWalk& walk)
{
    static constexpr PredecessorLanes<S, 8> kFrom;
    TracebackWalk w = walk;
    const __m256i fromZero = Load8(kFrom.oldestZero.data());
    const __m256i fromOne = Load8(kFrom.oldestOne.data());
    const __m256 valueZero = _mm256_load_ps(tables.value[0]);
    const __m256 valueOne = _mm256_load_ps(tables.value[1]);
    __m256i m = Load8(metrics);
    for (std::size_t n = 0; n < count; ++n) {
        const __m256 y = _mm256_set1_ps(samples[n] * kSampleScale);
        const __m256i zero = _mm256_add_epi32(
            _mm256_permutevar8x32_epi32(m, fromZero), BranchMetrics8(y, valueZero));
        const __m256i one = _mm256_add_epi32(
            _mm256_permutevar8x32_epi32(m, fromOne), BranchMetrics8(y, valueOne));
        decisions[n] = DecisionWord<S>(OneWins8(zero, one));
        m = _mm256_min_epi32(zero, one);
        WalkBackBy<kWalkPerStep>(w);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(metrics), m);
    walk = w;
}

// 16 states: two registers, states 0-7 and 8-15. States 0-7 come from
// states 0-3 (oldest bit 0) and 8-11 (oldest bit 1), states 8-15 from 4-7
// and 12-15: the same lanes of the low and the high register.
ACS_AVX2 void AcsAvx2Wide(const AcsTables& tables, int32_t* metrics, const float* samples,
    std::size_t count, uint32_t* decisions, TracebackWalk& walk)
{
    TracebackWalk w = walk;
    const __m256i toLow = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i toHigh = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256 zeroLow = _mm256_load_ps(tables.value[0]);
    const __m256 zeroHigh = _mm256_load_ps(tables.value[0] + 8);
    const __m256 oneLow = _mm256_load_ps(tables.value[1]);
    const __m256 oneHigh = _mm256_load_ps(tables.value[1] + 8);
    __m256i low = Load8(metrics);
    __m256i high = Load8(metrics + 8);
    for (std::size_t n = 0; n < count; ++n) {
        const __m256 y = _mm256_set1_ps(samples[n] * kSampleScale);
        const __m256i zeroToLow
            = _mm256_add_epi32(_mm256_permutevar8x32_epi32(low, toLow), BranchMetrics8(y, zeroLow));
        const __m256i oneToLow
            = _mm256_add_epi32(_mm256_permutevar8x32_epi32(high, toLow), BranchMetrics8(y, oneLow));
        const __m256i zeroToHigh = _mm256_add_epi32(
            _mm256_permutevar8x32_epi32(low, toHigh), BranchMetrics8(y, zeroHigh));
        const __m256i oneToHigh = _mm256_add_epi32(
            _mm256_permutevar8x32_epi32(high, toHigh), BranchMetrics8(y, oneHigh));
        decisions[n] = DecisionWord<16>(
            OneWins8(zeroToLow, oneToLow) | OneWins8(zeroToHigh, oneToHigh) << 8);
        low = _mm256_min_epi32(zeroToLow, oneToLow);
        high = _mm256_min_epi32(zeroToHigh, oneToHigh);
        WalkBackBy<kWalkPerStep>(w);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(metrics), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(metrics + 8), high);
    walk = w;
}

#endif

#ifdef KERNELS_HAVE_AVX512

#define ACS_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define ACS_AVX512_HELPER __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline

// g++ 12 takes the undefined lanes that its AVX-512 intrinsics pass to the
// unmasked instructions for uninitialised values (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

ACS_AVX512_HELPER __m512i BranchMetrics16(__m512 y, __m512 values)
{
    const __m512 difference = _mm512_sub_ps(y, values);
    const __m512 square = _mm512_mul_ps(difference, difference);
    return _mm512_cvtps_epi32(_mm512_min_ps(square, _mm512_set1_ps(kMaxBranchMetric)));
}

ACS_AVX512_HELPER __m512i Load16(const int32_t* p)
{
    return _mm512_load_si512(p);
}

ACS_AVX512_HELPER __m512i Gather16(__m512i lanes, __m512i from)
{
    return _mm512_permutexvar_epi32(lanes, from);
}

// The branch metrics of the four two-step paths into every state:
// first[d2][d1] on the first step, second[d2] on the second.
struct PairBranches {
    __m512i first00, first01, first10, first11, second0, second1;
};

// The lanes of the metrics two steps back on those paths, in registers for
// the whole loop (the kernel's byte stores could otherwise be taken to
// change tables in memory).
struct PairStarts {
    __m512i from00, from01, from10, from11, firstStep;
};

template <int S> ACS_AVX512_HELPER PairStarts LoadPairStarts(const PairLanes<S>& lanes)
{
    return {Load16(lanes.start[0][0].data()), Load16(lanes.start[0][1].data()),
        Load16(lanes.start[1][0].data()), Load16(lanes.start[1][1].data()),
        Load16(lanes.firstStep.data())};
}

// The two-step selection from the metrics two steps back: the smallest of
// the four paths into each state. The sums are exact, so the metric is the
// one two single steps give, and so are the decisions: the winner of each
// pair through the same intermediate state is that state's first-step
// decision (PairLanes), the winner of the two pairs the second step's.
template <int S>
ACS_AVX512_HELPER __m512i SelectTwoSteps(
    __m512i m, const PairStarts& starts, const PairBranches& b, uint32_t* decisions)
{
    const __m512i path00
        = _mm512_add_epi32(Gather16(starts.from00, m), _mm512_add_epi32(b.first00, b.second0));
    const __m512i path01
        = _mm512_add_epi32(Gather16(starts.from01, m), _mm512_add_epi32(b.first01, b.second0));
    const __m512i path10
        = _mm512_add_epi32(Gather16(starts.from10, m), _mm512_add_epi32(b.first10, b.second1));
    const __m512i path11
        = _mm512_add_epi32(Gather16(starts.from11, m), _mm512_add_epi32(b.first11, b.second1));
    const __m512i viaZero = _mm512_min_epi32(path00, path01);
    const __m512i viaOne = _mm512_min_epi32(path10, path11);
    const __m512i firstZero = _mm512_permutex2var_epi32(path00, starts.firstStep, path10);
    const __m512i firstOne = _mm512_permutex2var_epi32(path01, starts.firstStep, path11);
    decisions[0] = DecisionWord<S>(_mm512_cmpgt_epi32_mask(firstZero, firstOne));
    decisions[1] = DecisionWord<S>(_mm512_cmpgt_epi32_mask(viaZero, viaOne));
    return _mm512_min_epi32(viaZero, viaOne);
}

// Both samples' branch metrics in one register, when the branches take at
// most 8 values; gathered from it onto the paths.
struct LevelLanes {
    __m512 levels;
    __m512i first00, first01, first10, first11, second0, second1;
};

ACS_AVX512_HELPER LevelLanes LoadLevelLanes(const AcsTables& t)
{
    return {_mm512_load_ps(t.levels), Load16(t.firstLane[0][0]), Load16(t.firstLane[0][1]),
        Load16(t.firstLane[1][0]), Load16(t.firstLane[1][1]), Load16(t.secondLane[0]),
        Load16(t.secondLane[1])};
}

ACS_AVX512_HELPER PairBranches LevelBranches(const LevelLanes& lanes, const float* pair)
{
    double both;
    std::memcpy(&both, pair, sizeof both);
    const __m512 y
        = _mm512_mul_ps(_mm512_castpd_ps(_mm512_set1_pd(both)), _mm512_set1_ps(kSampleScale));
    const __m512i metrics = BranchMetrics16(y, lanes.levels);
    return {Gather16(lanes.first00, metrics), Gather16(lanes.first01, metrics),
        Gather16(lanes.first10, metrics), Gather16(lanes.first11, metrics),
        Gather16(lanes.second0, metrics), Gather16(lanes.second1, metrics)};
}

// The same from the branch values themselves, for any target.
struct ValueLanes {
    __m512 valueZero, valueOne;
    __m512i through0, through1;
};

template <int S>
ACS_AVX512_HELPER ValueLanes LoadValueLanes(const AcsTables& t, const PairLanes<S>& lanes)
{
    return {_mm512_load_ps(t.value[0]), _mm512_load_ps(t.value[1]),
        Load16(lanes.intermediate[0].data()), Load16(lanes.intermediate[1].data())};
}

ACS_AVX512_HELPER PairBranches ValueBranches(const ValueLanes& lanes, const float* pair)
{
    const __m512 y1 = _mm512_set1_ps(pair[0] * kSampleScale);
    const __m512 y2 = _mm512_set1_ps(pair[1] * kSampleScale);
    const __m512i firstZero = BranchMetrics16(y1, lanes.valueZero);
    const __m512i firstOne = BranchMetrics16(y1, lanes.valueOne);
    return {Gather16(lanes.through0, firstZero), Gather16(lanes.through0, firstOne),
        Gather16(lanes.through1, firstZero), Gather16(lanes.through1, firstOne),
        BranchMetrics16(y2, lanes.valueZero), BranchMetrics16(y2, lanes.valueOne)};
}

// Every trellis in one register; fewer than 16 states leave lanes that the
// decisions mask off. Two steps at a time, which halves the chain of
// dependent operations from one step's metrics to the next; a lone step at
// the end goes the single way.
template <int S>
ACS_AVX512 void AcsAvx512(const AcsTables& tables, int32_t* metrics, const float* samples,
    std::size_t count, uint32_t* decisions, TracebackWalk& walk)
{
    static constexpr PairLanes<S> kPair;
    TracebackWalk w = walk;
    const PairStarts starts = LoadPairStarts(kPair);
    __m512i m = _mm512_load_si512(metrics);
    std::size_t n = 0;
    if (tables.pairedLevels) {
        const LevelLanes lanes = LoadLevelLanes(tables);
        for (; n + 2 <= count; n += 2) {
            m = SelectTwoSteps<S>(m, starts, LevelBranches(lanes, samples + n), decisions + n);
            WalkBackBy<kWalkPerPair>(w);
        }
    } else {
        const ValueLanes lanes = LoadValueLanes(tables, kPair);
        for (; n + 2 <= count; n += 2) {
            m = SelectTwoSteps<S>(m, starts, ValueBranches(lanes, samples + n), decisions + n);
            WalkBackBy<kWalkPerPair>(w);
        }
    }
    if (n < count) {
        static constexpr PredecessorLanes<S, kLanes> kFrom;
        const __m512 y = _mm512_set1_ps(samples[n] * kSampleScale);
        const __m512i zero = _mm512_add_epi32(Gather16(Load16(kFrom.oldestZero.data()), m),
            BranchMetrics16(y, _mm512_load_ps(tables.value[0])));
        const __m512i one = _mm512_add_epi32(Gather16(Load16(kFrom.oldestOne.data()), m),
            BranchMetrics16(y, _mm512_load_ps(tables.value[1])));
        decisions[n] = DecisionWord<S>(_mm512_cmpgt_epi32_mask(zero, one));
        m = _mm512_min_epi32(zero, one);
        WalkBackBy<kWalkPerStep>(w);
    }
    _mm512_store_si512(metrics, m);
    walk = w;
}

#pragma GCC diagnostic pop

#endif

struct PathKernels {
    AcsKernel four, eight, sixteen;
};

PathKernels KernelsOf(AcsPath path)
{
#ifdef KERNELS_HAVE_AVX2
    if (path == AcsPath::kAvx2)
        return {AcsAvx2Narrow<4>, AcsAvx2Narrow<8>, AcsAvx2Wide};
#endif
#ifdef KERNELS_HAVE_AVX512
    if (path == AcsPath::kAvx512)
        return {AcsAvx512<4>, AcsAvx512<8>, AcsAvx512<16>};
#endif
    (void)path;
    return {AcsPortable<4>, AcsPortable<8>, AcsPortable<16>};
}

// The distinct values of the branches, at most `most`; empty when there
// are more, or one is not finite. Equal floats give equal metrics (+0 and
// -0 too).
std::vector<float> DistinctValues(const AcsTables& tables, int states, std::size_t most)
{
    std::vector<float> levels;
    for (int d = 0; d < 2; ++d)
        for (int s = 0; s < states; ++s) {
            if (!std::isfinite(tables.value[d][s]))
                return {};
            bool known = false;
            for (float level : levels)
                known = known || level == tables.value[d][s];
            if (!known)
                levels.push_back(tables.value[d][s]);
        }
    if (levels.size() > most)
        levels.clear();
    return levels;
}

int32_t LevelOf(const std::vector<float>& levels, float value)
{
    int32_t j = 0;
    while (levels[std::size_t(j)] != value)
        ++j;
    return j;
}

}  // namespace

const char* AcsPathName(AcsPath path)
{
    switch (path) {
    case AcsPath::kPortable:
        return "portable";
    case AcsPath::kAvx2:
        return "avx2";
    case AcsPath::kAvx512:
        return "avx512";
    }
    return "?";
}

bool AcsPathRunsHere(AcsPath path)
{
    switch (path) {
    case AcsPath::kPortable:
        return true;
    case AcsPath::kAvx2:
        return CpuHasAvx2();
    case AcsPath::kAvx512:
        return CpuHasAvx512();
    }
    return false;
}

AcsPath FastestAcsPath()
{
    static const AcsPath fastest = AcsPathRunsHere(AcsPath::kAvx512) ? AcsPath::kAvx512
        : AcsPathRunsHere(AcsPath::kAvx2)                            ? AcsPath::kAvx2
                                                                     : AcsPath::kPortable;
    return fastest;
}

AcsTables MakeAcsTables(const Trellis& trellis)
{
    AcsTables tables;
    const int states = trellis.States();
    for (int state = 0; state < states; ++state)
        for (int oldestBit = 0; oldestBit < 2; ++oldestBit)
            tables.value[oldestBit][state] = trellis.Output(state, oldestBit) * kSampleScale;

    const std::vector<float> levels = DistinctValues(tables, states, kLanes / 2);
    tables.pairedLevels = !levels.empty();
    if (!tables.pairedLevels)
        return tables;
    for (std::size_t j = 0; j < levels.size(); ++j)
        tables.levels[2 * j] = tables.levels[2 * j + 1] = levels[j];
    for (int lane = 0; lane < kLanes; ++lane)
        for (int d2 = 0; d2 < 2; ++d2) {
            const int s = lane % states;
            const int q = IntermediateState(states, lane, d2);
            tables.secondLane[d2][lane] = 2 * LevelOf(levels, tables.value[d2][s]) + 1;
            for (int d1 = 0; d1 < 2; ++d1)
                tables.firstLane[d2][d1][lane] = 2 * LevelOf(levels, tables.value[d1][q]);
        }
    return tables;
}

AcsKernel AcsKernelFor(AcsPath path, int states)
{
    assert(AcsPathRunsHere(path));
    const PathKernels kernels = KernelsOf(path);
    switch (states) {
    case 4:
        return kernels.four;
    case 8:
        return kernels.eight;
    default:
        assert(states == 16);
        return kernels.sixteen;
    }
}
