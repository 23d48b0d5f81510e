// channel_block_simulator.cpp - a block's samples through the detector.
#include "channel_experiment/channel_block_simulator.h"

#include "detection/trellis.h"

#include <algorithm>
#include <cassert>

namespace {

using error_rate::kBlockBits;

// With a block of 65536 bits and a warm-up of 1024 this is 66560, the longest run of bits one call
// decides; it sizes both bit buffers.
constexpr size_t kMostBits = kBlockBits + kWarmUpBits;

}  // namespace

// FDecided has a spare chunk so that the room handed to the detector stays at least kChunk long,
// even once every wanted bit is decided.
ChannelBlockSimulator::ChannelBlockSimulator(std::shared_ptr<const ChannelPlan> plan)
    : FSampler(plan), FDetector(Trellis(plan->nrzTarget)), FSamples(ChannelSampler::kChunk),
      FChunkBits(ChannelSampler::kChunk), FSent(kMostBits),
      FDecided(kMostBits + ChannelSampler::kChunk)
{
}

error_rate::BlockResult ChannelBlockSimulator::Simulate(uint64_t block)
{
    // At most 2^46 blocks of 2^16 bits keep the start below 2^62.
    assert(block < (uint64_t{1} << 46));  // positions stay in int64
    const auto start = static_cast<int64_t>(block * kBlockBits);
    // Nothing precedes the stream's start, so block 0 has no warm-up.
    FWarmUp = block == 0 ? 0 : size_t{kWarmUpBits};
    const int64_t first = start - static_cast<int64_t>(FWarmUp);
    const size_t bits = FWarmUp + kBlockBits;
    const size_t total = bits + static_cast<size_t>(FDetector.Delay());
    FDetector.Reset();
    FSampler.Start(first);
    size_t made = 0, decided = 0;
    while (made < total) {
        const size_t count = std::min(ChannelSampler::kChunk, total - made);
        const std::span<float> samples(FSamples.data(), count);
        const std::span<uint8_t> sent(FChunkBits.data(), count);
        FSampler.Next(samples, sent);
        // Bits past the block only flush the detector and are dropped. With a delay of 607 the
        // last chunk holds 1631 positions, of which 1024 are kept; in block 0 it holds 607 and
        // none are. The test keeps bits - made from wrapping below zero.
        if (made < bits)
            std::copy_n(sent.begin(), std::min(count, bits - made), FSent.begin() + made);
        decided += FDetector.Detect(samples, std::span(FDecided).subspan(decided));
        made += count;
    }
    assert(decided == bits);
    uint64_t errors = 0;
    // Index i is the same position in both buffers, warm-up included.
    for (size_t i = FWarmUp; i < bits; ++i)
        errors += FSent[i] != FDecided[i];
    return {kBlockBits, errors};
}

std::span<const uint8_t> ChannelBlockSimulator::Sent() const
{
    return std::span(FSent).subspan(FWarmUp, kBlockBits);
}

std::span<const uint8_t> ChannelBlockSimulator::Decided() const
{
    return std::span(FDecided).subspan(FWarmUp, kBlockBits);
}

error_rate::SimulatorFactory MakeSimulatorFactory(const ExperimentPoint& point)
{
    std::shared_ptr<const ChannelPlan> plan = MakeChannelPlan(point);
    // The lambda holds a share of the plan, so it outlives this call; each simulator gets its own
    // mutable state.
    return [plan]() -> std::unique_ptr<error_rate::BlockSimulator> {
        return std::make_unique<ChannelBlockSimulator>(plan);
    };
}
