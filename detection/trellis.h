// trellis.h - the trellis of a partial-response target in NRZ form, the
// graph the Viterbi detector searches.
//
// A target g_0 .. g_m turns bits a_k in {-1, +1} into the noiseless samples
// y_n = g_0 a_n + g_1 a_(n-1) + ... + g_m a_(n-m). A state is the last m bits,
// m the target's memory: 3 coefficients (PR4, g = (1, 0, -1) / 2) give 4
// states, 4 (EPR4) 8 and 5 (E2PR4) 16.
//
// States are numbered by their bits, 1 for a = +1 and 0 for a = -1, the
// newest in bit 0 and the oldest in bit m - 1. Appending the bit b to the
// state s gives ((s << 1) | b) mod 2^m; every state thus has two
// predecessors, which differ only in the bit that falls out, their oldest:
//
//   Predecessor(s, d) = (s >> 1) | (d << (m - 1)),   d = 0 or 1,
//
// and the branch from it into s carries the sample of the bits
// a_n .. a_(n-m+1) of s with a_(n-m) = 2d - 1. A survivor path is therefore
// a chain of these choices d, and the bit a state decides is its bit 0.
//
//   const double e2pr4[] = {0.5, 1.0, 0.0, -1.0, -0.5};
//   const Trellis trellis(e2pr4);              // 16 states
//   trellis.Output(s, d);                     // the branch's noiseless sample
//
// Plain C++ without Qt. The outputs are the target's sums formed in double
// from g_0 to g_m and rounded to float once, as the samples are floats.
#pragma once

#include <array>
#include <span>

class Trellis {
public:
    static constexpr int kMinTargetLength = 3;
    static constexpr int kMaxTargetLength = 5;
    static constexpr int kMaxStates = 1 << (kMaxTargetLength - 1);

    // The target's 3 to 5 coefficients, g_0 first (a programmer's error
    // otherwise); any finite values.
    explicit Trellis(std::span<const double> nrzTarget);

    int Memory() const { return FMemory; }
    int States() const { return 1 << FMemory; }

    // The predecessor of state whose oldest bit is oldestBit (0 or 1).
    int Predecessor(int state, int oldestBit) const
    {
        return (state >> 1) | (oldestBit << (FMemory - 1));
    }
    // The state after state with the new bit (0 or 1).
    int Successor(int state, int bit) const { return ((state << 1) | bit) & (States() - 1); }
    static int NewestBit(int state) { return state & 1; }

    // The noiseless sample of the branch from Predecessor(state, oldestBit)
    // into state.
    float Output(int state, int oldestBit) const { return FOutput[state][oldestBit]; }

private:
    int FMemory = 0;
    std::array<std::array<float, 2>, kMaxStates> FOutput{};
};
