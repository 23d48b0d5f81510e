// block_simulator.h - what the error-rate experiment asks of a channel and
// its detector: the bits and errors of one block, from its index alone.
//
// A point is measured in blocks of kBlockBits bits. Block b's simulator
// draws everything from the streams of b (random_streams.h: the seed, b
// and the stream's id), so a block is the same wherever and whenever it is
// computed, and says how many bits it checked and how many were wrong. A
// simulator that needs the state before its block (a channel's memory, a
// detector's trellis) rebuilds it from the end of block b - 1's streams.
// Each worker thread has a simulator of its own, made by the caller's
// factory, which owns its buffers: memory per thread is a block's whatever
// the number of bits, and Simulate allocates nothing.
//
//     class MySimulator : public BlockSimulator {
//         BlockResult Simulate(uint64_t block) override { ... }
//     };
//     SimulatorFactory factory = [&] { return std::make_unique<MySimulator>(settings); };
//
// Plain C++, no Qt.
#pragma once

#include "error_rate/ordered_accumulator.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace error_rate {

// Bits a block: 2^16. A block's buffers at up to 16 bytes a bit (a double
// sample and its noise) are 1 MiB, a core's second-level cache here; a
// block is about a millisecond of work, so the scheduling (an atomic
// increment and a short lock a block) costs nothing measurable, a point of
// 10^9 bits is 15,259 blocks, and the blocks computed past the stop (about
// one a thread) are a small share even of short points. At high error
// rates one block holds more errors than the rule asks for: the point then
// counts them all, which only narrows its interval.
inline constexpr uint64_t kBlockBits = uint64_t{1} << 16;

class BlockSimulator {
public:
    virtual ~BlockSimulator() = default;
    // The bits and errors of block (a function of the index alone).
    virtual BlockResult Simulate(uint64_t block) = 0;
};

// Called once by each worker, one call at a time, for its own simulator.
using SimulatorFactory = std::function<std::unique_ptr<BlockSimulator>()>;

}  // namespace error_rate
