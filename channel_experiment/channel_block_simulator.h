// channel_block_simulator.h - one block of a point's error-rate experiment:
// its bits through the channel, detected as part of the one endless stream.
//
// Block b holds the bits of positions bB .. bB + B - 1 (B = kBlockBits) of
// the stream (stream_positions.h). One Viterbi detector over the whole
// stream would carry its trellis across every block end; blocks run in
// parallel, so each block's simulator stands in for it over its own block:
// it makes the samples from kWarmUpBits before the block (the previous
// block's bits and noise, from that block's streams) to Delay() after its
// end (the next block's), runs the detector over them from equal metrics
// and counts the errors of its own bits only. Block 0 starts where the
// stream starts, as the one detector does.
//
// kWarmUpBits = 1024, four of the detector's blocks of 256, so that its
// tracebacks start at the very positions the one detector's do (the
// stream's start and every 256 bits after it): the decisions then differ
// only if the survivors of a detector started early from equal metrics had
// not merged with the one detector's by the block's first bit. Measured
// against one detector over 30 concatenated blocks at rates of 7e-2 to
// 1.6e-1 (ideal PR4 at 3 dB, EPR4 at 3, E2PR4 at 4 and 7, Lorentzian EPR4
// at D = 3 and 8 dB, E2PR4 at D = 4 and 10 dB), warm-ups of 256, 512 and
// 1024 bits changed no decision; none at all changes some even at 1e-2.
// 1024 is four times the shortest that changed nothing, ten times the
// traceback; the tests hold the blocks' decisions to one detector's, bit
// for bit, near 1e-2. The extra samples cost (1024 + 607) / 65536 = 2.5 %.
//
//     const error_rate::PointResult r = error_rate::MeasurePoint(
//         MakeSimulatorFactory(point), error_rate::StopRule{100, 1'000'000'000});
//
// Each simulator owns its sampler, detector and buffers, made by the
// factory (about 350 KB: a block's bits and decisions, a chunk's numbers
// and samples); Simulate allocates nothing. The channel's plan (its
// response, equaliser, cut) is worked out once by MakeSimulatorFactory and
// shared. Plain C++, no Qt.
#pragma once

#include "channel_experiment/channel_sampler.h"
#include "channel_experiment/experiment_point.h"
#include "detection/viterbi_detector.h"
#include "error_rate/block_simulator.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

constexpr int kWarmUpBits = 4 * ViterbiDetector::kBlock;
static_assert(error_rate::kBlockBits % ViterbiDetector::kBlock == 0);

class ChannelBlockSimulator final : public error_rate::BlockSimulator {
public:
    explicit ChannelBlockSimulator(std::shared_ptr<const ChannelPlan> plan);

    error_rate::BlockResult Simulate(uint64_t block) override;

    // After Simulate: the block's bits as sent and as decided (1 for a = +1).
    std::span<const uint8_t> Sent() const;
    std::span<const uint8_t> Decided() const;

private:
    ChannelSampler FSampler;
    ViterbiDetector FDetector;
    std::vector<float> FSamples;
    std::vector<uint8_t> FChunkBits;
    std::vector<uint8_t> FSent, FDecided;  // from the block's start, warm-up first
    size_t FWarmUp = 0;
};

error_rate::SimulatorFactory MakeSimulatorFactory(const ExperimentPoint& point);
