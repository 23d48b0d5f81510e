// gaussian.h - standard normal deviates (mean 0, variance 1) of a block,
// each a function of its index, exact far into the tails.
//
// Marsaglia and Tsang's ziggurat ("The ziggurat method for generating
// random variables", J. Stat. Softw. 5(8), 2000) with 256 layers and
// Marsaglia's exact method for the tail beyond the base layer's edge
// (3.654 standard deviations), so a rate of 1e-9 that lives 6 sigma out is
// sampled from the normal law itself, not from an approximation of it. As
// Doornik advises ("An improved ziggurat method to generate normal random
// samples", 2005), the layer, the sign and the abscissa come from separate
// bits of one 64-bit word: bits 0-7 the layer, bit 8 the sign, bits 11-63
// the abscissa (53 bits).
//
// Deviate j of a (seed, block, id) stream starts from word j of that
// stream (random_streams.h); in the 1.5 % of cases where that word's point
// is not inside its layer at once (the wedge test, and in 1 of 3,900 the
// tail), the further words it needs come from counters of its own:
// {a, 2^31 + j, block} for a = 0, 1, ..., under the same key, each giving
// two words, low then high (never a counter of the words themselves, whose
// second 32 bits stay below 2^31). So any deviate can be made alone: a
// block may compute the noise of the samples just before or after it, bit
// for bit what that block itself computes, e.g. to run a detector's
// trellis over a block boundary. j < 2^31.
//
// The deviates are the same bits on every machine: the tables and the
// accept tests use DeterministicExp and DeterministicLog (never the C
// library's exp and log, which may differ by processor), std::sqrt (exact
// in IEEE arithmetic) and the library is compiled with -ffp-contract=off.
//
//     NormalStream noise(seed, block, StreamId::Noise);
//     noise.Fill(0, samples);                // deviates 0 .. samples.size() - 1
//     double z = noise.At(70'000);
//
// Plain C++, no Qt, nothing allocated (the tables are built once, on first
// use, thread-safely).
#pragma once

#include "error_rate/random_streams.h"

#include <cstdint>
#include <span>

namespace error_rate {

// The ziggurat's layers, the abscissa r where its base layer's tail starts,
// and the area v of each layer under exp(-x^2 / 2): r solves the closure of
// the 256 layers (the top one ending at x = 0) and
// v = r exp(-r^2 / 2) + the integral of exp(-x^2 / 2) from r to infinity.
inline constexpr int kZigguratLayers = 256;
inline constexpr double kZigguratTailStart = 3.6541528853610087716;
inline constexpr double kZigguratLayerArea = 0.0049286732339746553474;

class NormalStream {
public:
    NormalStream(uint64_t seed, uint64_t block, StreamId id);

    // Deviates first .. first + deviates.size() - 1. Consecutive calls
    // (first the end of the last) read the stream on without seeking.
    void Fill(uint64_t first, std::span<double> deviates);
    // Deviate index alone.
    double At(uint64_t index);

private:
    BlockStream FWords;
    uint64_t FKey;
    uint64_t FBlock;
};

// A standard normal deviate conditioned to exceed from (> 0), by
// Marsaglia's tail method on the stream's next words: x = -ln(u1) / from,
// y = -ln(u2), kept when 2y > x^2, giving from + x. The ziggurat's tail
// with from = r; exact for any from, and cheaper the larger it is.
double NormalTail(BlockStream& words, double from);

}  // namespace error_rate
