// Jitter on the waveform: off is the plain synthesis, on moves every
// transition by its own deviate and draws nothing of the program's
// sequence; each waveform's clean twin is its own.
#include "main_window/simulation/channel_model.h"
#include "signal_models/jitter.h"
#include "signal_models/noise.h"
#include "tests/support/first_waveform.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
using Signal = std::vector<float>;

bool BitEqual(const Signal& a, const Signal& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A model of the jittered synthesis from its parts: the program's cells
// replayed here, one deviate of the jitter's own generator a transition,
// the target's response at the moved time added in double and rounded once.
TEST(WaveformJitter, JitterMovesEveryTransitionByItsOwnDeviateAndDrawsNothingOfTheSequence)
{
    const FirstWaveform plain(
        {.target = PartialResponseTarget::Epr4, .jitterPercent = 0, .snrDb = std::nullopt});
    const FirstWaveform jittered(
        {.target = PartialResponseTarget::Epr4, .jitterPercent = 10, .snrDb = std::nullopt});
    EXPECT_TRUE(jittered.Instrument().jitter.WaveformJittered());
    EXPECT_EQ(jittered.stateAfter, plain.stateAfter);
    EXPECT_TRUE(BitEqual(jittered.clean, plain.waveform));
    EXPECT_FALSE(BitEqual(jittered.waveform, plain.waveform));

    Signal model(kWaveformLength, 0.0f);
    GaussianNoise offsets(GaussianNoise::kSeed, WaveformJitter::kStream);
    uint32_t state = kStateAtEntry;
    double amplitude = -1;
    for (int cell = 0; cell < kBitCells; ++cell) {
        state = random_sequence::Step(state);
        if ((state >> 16) & 1)
            continue;
        amplitude = -amplitude;
        const double delta = 0.1 * offsets.Next();
        for (int j = 0; j < kPulseLength; ++j) {
            const double p = TargetResponse(
                Target(PartialResponseTarget::Epr4).transition, (kPulseOrigin - j) * 0.1 + delta);
            float& v = model[size_t(10 * cell + j)];
            v = float(amplitude * p + double(v));
        }
    }
    EXPECT_TRUE(BitEqual(jittered.waveform, model));
}

// The second jittered waveform's clean twin (what its eyes and the export
// take the levels from) is the plain synthesis of its own transitions,
// nothing of the first's left in it.
TEST(WaveformJitter, EveryWaveformsCleanTwinIsItsOwn)
{
    const uint32_t saved = RandomState;
    ComputePulseResponse();
    RandomState = kStateAtEntry;
    auto jitter = std::make_unique<WaveformJitter>();
    jitter->percent = 10;
    jitter->Synthesize(PartialResponseTarget::E2pr4);
    const uint32_t second = RandomState;
    jitter->Synthesize(PartialResponseTarget::E2pr4);
    ASSERT_TRUE(jitter->WaveformJittered());
    const Signal clean(jitter->Clean(), jitter->Clean() + kWaveformLength);
    RandomState = second;
    SynthesizeWaveform();
    EXPECT_TRUE(BitEqual(clean, Signal(Waveform, Waveform + kWaveformLength)));
    RandomState = saved;
}

}  // namespace
