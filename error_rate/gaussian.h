// gaussian.h - standard normal deviates (mean 0, variance 1) from a
// block's stream, exact far into the tails.
//
// Marsaglia and Tsang's ziggurat ("The ziggurat method for generating
// random variables", J. Stat. Softw. 5(8), 2000) with 256 layers and
// Marsaglia's exact method for the tail beyond the base layer's edge
// (3.654 standard deviations), so a rate of 1e-9 that lives 6 sigma out is
// sampled from the normal law itself, not from an approximation of it. As
// Doornik advises ("An improved ziggurat method to generate normal random
// samples", 2005), the layer, the sign and the abscissa come from separate
// bits of one 64-bit word: bits 0-7 the layer, bit 8 the sign, bits 11-63
// the abscissa (53 bits); about 1.5 % of words go on to a second word for
// the wedge test, and 1 in 3,900 to the tail's pairs of words.
//
// The deviates are the same bits on every machine: the tables and the
// accept tests use DeterministicExp and DeterministicLog (never the C
// library's exp and log, which may differ by processor), std::sqrt (exact
// in IEEE arithmetic) and the library is compiled with -ffp-contract=off.
//
//     BlockStream noise(seed, block, StreamId::Noise);
//     FillStandardNormal(noise, samples);         // samples: std::span<double>
//     double z = StandardNormal(noise);
//
// Plain C++, no Qt, nothing allocated (the tables are built once, on first
// use, thread-safely).
#pragma once

#include "error_rate/random_streams.h"

#include <span>

namespace error_rate {

// The ziggurat's layers, the abscissa r where its base layer's tail starts,
// and the area v of each layer under exp(-x^2 / 2): r solves the closure of
// the 256 layers (the top one ending at x = 0) and
// v = r exp(-r^2 / 2) + the integral of exp(-x^2 / 2) from r to infinity.
inline constexpr int kZigguratLayers = 256;
inline constexpr double kZigguratTailStart = 3.6541528853610087716;
inline constexpr double kZigguratLayerArea = 0.0049286732339746553474;

// One standard normal deviate.
double StandardNormal(BlockStream& stream);

// deviates.size() of them, the same as that many StandardNormal calls
// (and the same words drawn), faster.
void FillStandardNormal(BlockStream& stream, std::span<double> deviates);

// A standard normal deviate conditioned to exceed from (> 0), by
// Marsaglia's tail method: x = -ln(u1) / from, y = -ln(u2), kept when
// 2y > x^2, giving from + x. The ziggurat's tail with from = r; exact for
// any from, and cheaper the larger it is.
double NormalTail(BlockStream& stream, double from);

}  // namespace error_rate
