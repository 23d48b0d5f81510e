// channel_sampler.cpp - a chunk of samples from its positions' numbers.
#include "channel_experiment/channel_sampler.h"

#include <algorithm>
#include <cassert>

namespace {

// Zero without jitter, so the buffer sizes and ranges need no separate case.
int JitterReach(const ChannelPlan& plan)
{
    return plan.jitter ? plan.jitter->Reach() : 0;
}

// The bits a chunk reads: its signal's, and with jitter the transitions
// (each with the bit before it) near its noise positions.
size_t LevelCapacity(const ChannelPlan& plan)
{
    // Sample m reads the bits m - signalLast to m - signalFirst. A response from -2 to 5 therefore
    // needs 5 bits before the chunk and 2 after it, 4103 in all.
    int before = plan.signalLast, after = -plan.signalFirst;
    if (plan.jitter) {
        // The extra bit before is the one the earliest transition is compared with.
        before = std::max(before, plan.noiseReach + JitterReach(plan) + 1);
        after = std::max(after, plan.noiseReach + JitterReach(plan));
    }
    return ChannelSampler::kChunk + static_cast<size_t>(std::max(before, 0))
        + static_cast<size_t>(std::max(after, 0));
}

}  // namespace

ChannelSampler::ChannelSampler(std::shared_ptr<const ChannelPlan> plan)
    : ChannelSampler(plan, FastestCorrelatePath())
{
}

// FPlan is declared first and so is set first; the other members' initialisers read the plan
// through it, not through the moved-from argument.
ChannelSampler::ChannelSampler(std::shared_ptr<const ChannelPlan> plan, CorrelatePath path)
    : FPlan(std::move(plan)), FKernels(CorrelateKernelsOf(path)), FBits(FPlan->point.seed),
      FNoise(FPlan->point.seed, error_rate::StreamId::Noise),
      FJitter(FPlan->point.seed, error_rate::StreamId::Jitter), FLevels(LevelCapacity(*FPlan)),
      FDeviates(kChunk + FPlan->noiseTaps.size()),
      FMoves(kChunk + FPlan->noiseTaps.size() + static_cast<size_t>(2 * JitterReach(*FPlan))),
      FDisturbance(kChunk + FPlan->noiseTaps.size()), FSignal(kChunk)
{
}

// Only the position changes here; the windows are brought to the new stretch by Next.
void ChannelSampler::Start(int64_t first)
{
    FPosition = first;
}

void ChannelSampler::Next(std::span<float> samples, std::span<uint8_t> bits)
{
    assert(samples.size() <= kChunk && bits.size() == samples.size());
    const ChannelPlan& plan = *FPlan;
    const size_t count = samples.size();
    const int64_t first = FPosition, end = first + static_cast<int64_t>(count);
    // x is needed at the noise positions [noiseFirst, noiseEnd).
    const int64_t noiseFirst = first - plan.noiseReach, noiseEnd = end + plan.noiseReach;
    const int reach = JitterReach(plan);
    int64_t levelFirst = first - plan.signalLast, levelEnd = end - plan.signalFirst;
    if (plan.jitter) {
        // Jitter can need bits further out than the signal does; the union of both ranges is
        // covered once, ahead of every read of FLevels below.
        levelFirst = std::min(levelFirst, noiseFirst - reach - 1);
        levelEnd = std::max(levelEnd, noiseEnd + reach);
    }
    FLevels.Cover(
        levelFirst, levelEnd, [&](int64_t from, std::span<double> out) { FBits.Fill(from, out); });

    const size_t noiseCount = static_cast<size_t>(noiseEnd - noiseFirst);
    // Without noise no deviates are made, but the disturbance must still be cleared, since it
    // holds the previous chunk's values and the transitions are added to it.
    if (plan.noiseSigma > 0) {
        FDeviates.Cover(noiseFirst, noiseEnd,
            [&](int64_t from, std::span<double> out) { FNoise.Fill(from, out); });
        const double* deviates = FDeviates.At(noiseFirst);
        for (size_t i = 0; i < noiseCount; ++i)
            FDisturbance[i] = plan.noiseSigma * deviates[i];
    } else {
        std::fill_n(FDisturbance.begin(), noiseCount, 0.0);
    }
    if (plan.jitter)
        AddMovedTransitions(noiseFirst, noiseEnd);

    // Input 0 is the bit that signalTaps[0] multiplies for the chunk's first sample.
    FKernels.sum(plan.signalTaps.data(), plan.signalTaps.size(),
        FLevels.At(first - plan.signalLast), FSignal.data(), count);
    // FDisturbance already begins noiseReach positions before the chunk, so it needs no offset.
    FKernels.samples(plan.noiseTaps.data(), plan.noiseTaps.size(), FDisturbance.data(),
        FSignal.data(), samples.data(), count);
    const double* __restrict levels = FLevels.At(first);
    uint8_t* __restrict sent = bits.data();
    for (size_t i = 0; i < count; ++i)
        sent[i] = levels[i] > 0 ? 1 : 0;
    FPosition = end;
}

// Every transition whose reach meets [first, end), in order: its change
// added to x there.
void ChannelSampler::AddMovedTransitions(int64_t first, int64_t end)
{
    const ChannelPlan& plan = *FPlan;
    const JitterPulse& pulse = *plan.jitter;
    const int reach = pulse.Reach();
    const int64_t movesFirst = first - reach, movesEnd = end + reach;
    FMoves.Cover(movesFirst, movesEnd,
        [&](int64_t from, std::span<double> out) { FJitter.Fill(from, out); });
    const double* moves = FMoves.At(movesFirst);
    // Starts one position early: levels[at + 1] is the bit at k and levels[at] the one before it.
    const double* levels = FLevels.At(movesFirst - 1);
    for (int64_t k = movesFirst; k < movesEnd; ++k) {
        const size_t at = static_cast<size_t>(k - movesFirst);
        const double level = levels[at + 1];
        if (level == levels[at])
            continue;
        const double shift = plan.jitterSigma * moves[at];
        // Clips the pulse to the range. With first = 100, reach 3 and k = 98, n runs from 2 to 3
        // and changes x at 100 and 101.
        const int low = static_cast<int>(std::max<int64_t>(-reach, first - k));
        const int high = static_cast<int>(std::min<int64_t>(reach, end - 1 - k));
        // Can be negative, but origin + low never is.
        const int64_t origin = k - first;
        for (int n = low; n <= high; ++n) {
            double& x = FDisturbance[static_cast<size_t>(origin + n)];
            // The new bit's level gives the change its sign. Taking k in rising order adds the
            // changes to each x in the same order however the stream is cut into chunks.
            x = x + level * pulse.Change(n, shift);
        }
    }
}
