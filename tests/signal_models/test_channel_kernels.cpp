// The channel kernels agree bit for bit: the read-back of plain, moved and
// mixed transitions over spans of every length and start that the vector
// kernel's blocks and groups can meet, and the equaliser's FIR for every
// number of taps.
#include "kernels/vector_support.h"
#include "signal_models/channel_kernels.h"
#include "signal_models/lorentzian_channel.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Transitions = std::vector<ChannelTransition>;

// Compares the bytes, not the values: 0.0 against -0.0 fails here though == would accept it, and
// NaNs of the same bits pass.
bool BitEqual(const std::vector<double>& a, const std::vector<double>& b)
{
    // The sizes come first so that memcmp never reads past the shorter vector; the empty case
    // returns early because data() may then be null, which memcmp must not be given even for zero
    // bytes.
    return a.size() == b.size()
        && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

Transitions ProgramTransitions()
{
    // The walk draws from the global RandomState, so it is set to a fixed start for a repeatable
    // list and put back afterwards, leaving other tests' sequences as they were.
    const uint32_t saved = RandomState;
    RandomState = random_sequence::kStateAtEntry;
    Transitions transitions;
    WalkTransitions([&](int start, float amplitude) {
        transitions.push_back({start / kSamplesPerBit, amplitude > 0 ? 1 : -1, 0.0});
    });
    RandomState = saved;
    return transitions;
}

TEST(ChannelKernels, AvxReadBackAgreesWithPortableBitForBit)
{
    // GTEST_SKIP returns from the test, so no AVX instruction runs on a processor that would fault
    // on it.
    if (!CpuHasAvx())
        GTEST_SKIP() << "no AVX on this processor";
    static LorentzianPulseTable table;
    table.Fill(2.0, 1.0);
    const ReadBackTables tables{table.Pulse(), table.Time(), table.Centre(), 2.0 / 2.0};

    const Transitions plain = ProgramTransitions();
    Transitions moved = plain, mixed = plain;
    std::mt19937_64 random(3);
    std::normal_distribution<double> offset(0.0, 0.1);
    for (size_t k = 0; k < plain.size(); ++k) {
        moved[k].offset = offset(random);
        // Zero and non-zero offsets alternate irregularly, then zeros run unbroken: k = 64 is
        // moved, 65 to 95 are zero by the range and 96 as a multiple of 3, so 32 in a row before
        // 97 is moved.
        mixed[k].offset = k % 3 == 0 || (k > 64 && k < 96) ? 0.0 : moved[k].offset;
    }
    const Transitions lists[] = {plain, moved, mixed, {}, {{779, -1, 0.0}}, {{0, 1, 0.25}}};
    // (first sample, samples): the whole span, a 21-tap span, lengths
    // around the 32-sample blocks, none at all, single samples at both ends.
    const int spans[][2] = {{kReadBackFirstSample, kReadBackLength}, {-210, 8420}, {5, 31}, {0, 32},
        {-7, 33}, {100, 0}, {kReadBackFirstSample, 1},
        {kReadBackFirstSample + kReadBackLength - 1, 1}, {7950, 97}};
    for (const Transitions& list : lists)
        for (const auto& span : spans) {
            // Both outputs start at 7.0, so a sample that just one kernel leaves unwritten shows
            // up as a difference.
            std::vector<double> portable(static_cast<size_t>(span[1]), 7.0), avx = portable;
            const int count = static_cast<int>(list.size());
            ReadBackPortable(tables, list.data(), count, span[0], portable.data(), span[1]);
            ReadBackAvx(tables, list.data(), count, span[0], avx.data(), span[1]);
            EXPECT_TRUE(BitEqual(portable, avx))
                << list.size() << " transitions, span " << span[0] << " + " << span[1];
        }
}

TEST(ChannelKernels, AvxEqualiserAgreesWithPortableBitForBit)
{
    if (!CpuHasAvx())
        GTEST_SKIP() << "no AVX on this processor";
    // One generator runs through all the cases, so adding or reordering a case changes the data of
    // those after it.
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> value(-4.0, 4.0);
    for (const int taps : {1, 3, 21, 63})
        for (const int samples : {kWaveformLength, 31, 32, 33, 1, 0}) {
            std::vector<double> weights(static_cast<size_t>(taps));
            // Each output takes its taps kSamplesPerBit apart, so the input is longer by that
            // spacing times taps - 1: 32 samples with 21 taps need 32 + 10 * 20 = 232.
            std::vector<double> readBack(
                static_cast<size_t>(samples + kSamplesPerBit * (taps - 1)));
            for (double& w : weights)
                w = value(random);
            for (double& r : readBack)
                r = value(random);
            std::vector<double> portable(static_cast<size_t>(samples), 7.0), avx = portable;
            EqualisePortable(weights.data(), taps, readBack.data(), portable.data(), samples);
            EqualiseAvx(weights.data(), taps, readBack.data(), avx.data(), samples);
            EXPECT_TRUE(BitEqual(portable, avx)) << taps << " taps, " << samples << " samples";
        }
}

}  // namespace
