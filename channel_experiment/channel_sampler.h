// channel_sampler.h - the detector's samples of any stretch of the endless
// stream: the bits, the channel, the noise, the jitter and the equaliser.
//
// Sample m is a function of the position m alone (channel_plan.h gives the
// sum; the random numbers are those of the positions, stream_positions.h):
// the bits and noise of neighbouring blocks come from their own streams, so
// a block's simulator can make the samples before and after its block, bit
// for bit what a sampler walking the whole stream makes. Each sample's sum
// is formed in the same order whatever the stretch asked for.
//
//     ChannelSampler sampler(MakeChannelPlan(point));
//     sampler.Start(first);
//     sampler.Next(samples, bits);   // up to kChunk positions a call, in turn
//
// The buffers are made at construction, a chunk's worth with its margins;
// Start and Next allocate nothing. Plain C++, no Qt.
#pragma once

#include "channel_experiment/channel_plan.h"
#include "channel_experiment/correlate_kernels.h"
#include "channel_experiment/position_window.h"
#include "channel_experiment/stream_positions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ChannelSampler {
public:
    static constexpr size_t kChunk = 4096;

    explicit ChannelSampler(std::shared_ptr<const ChannelPlan> plan);
    // The kernels' path for tests and benchmarks; it must run here.
    ChannelSampler(std::shared_ptr<const ChannelPlan> plan, CorrelatePath path);

    // The next Next() starts at position first.
    void Start(int64_t first);
    // The samples of the next samples.size() positions (at most kChunk) and
    // their bits (1 for a = +1), bits.size() == samples.size().
    void Next(std::span<float> samples, std::span<uint8_t> bits);
    int64_t Position() const { return FPosition; }

    const ChannelPlan& Plan() const { return *FPlan; }

private:
    void AddMovedTransitions(int64_t first, int64_t end);

    std::shared_ptr<const ChannelPlan> FPlan;
    const CorrelateKernels& FKernels;
    int64_t FPosition = 0;
    BitPositions FBits;
    DeviatePositions FNoise, FJitter;
    PositionWindow FLevels, FDeviates, FMoves;
    std::vector<double> FDisturbance;  // x of the chunk's noise positions
    std::vector<double> FSignal;
};
