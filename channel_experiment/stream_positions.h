// stream_positions.h - the experiment's random numbers by bit position in
// the one endless stream.
//
// Position p >= 0 is bit (or deviate) p mod kBlockBits of block
// p / kBlockBits's stream (random_streams.h, gaussian.h), so any stretch of
// the stream, across block ends, is the same numbers wherever it is made.
// Before position 0 the stream has not begun: the medium holds a = -1 there
// (no transition), with no noise and no jitter.
//
//     BitPositions bits(seed);
//     bits.Fill(-64, levels);      // a = +1 for a bit 1, -1 for a bit 0
//     DeviatePositions noise(seed, error_rate::StreamId::Noise);
//     noise.Fill(65'000, deviates);
//
// Each keeps the stream of the block it read last, so consecutive fills go
// on without a seek. Plain C++, no Qt, nothing allocated.
#pragma once

#include "error_rate/gaussian.h"
#include "error_rate/random_streams.h"

#include <cstdint>
#include <optional>
#include <span>

class BitPositions {
public:
    explicit BitPositions(uint64_t seed) : FSeed(seed) {}
    // levels[i] = a at position first + i.
    void Fill(int64_t first, std::span<double> levels);

private:
    error_rate::BlockStream& StreamOf(uint64_t block);

    uint64_t FSeed;
    uint64_t FBlock = 0;
    std::optional<error_rate::BlockStream> FStream;
};

class DeviatePositions {
public:
    DeviatePositions(uint64_t seed, error_rate::StreamId id) : FSeed(seed), FId(id) {}
    // deviates[i] = the standard normal deviate at position first + i.
    void Fill(int64_t first, std::span<double> deviates);

private:
    error_rate::NormalStream& StreamOf(uint64_t block);

    uint64_t FSeed;
    error_rate::StreamId FId;
    uint64_t FBlock = 0;
    std::optional<error_rate::NormalStream> FStream;
};
