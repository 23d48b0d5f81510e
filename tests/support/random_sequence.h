// random_sequence.h - the program's random generator as tests count it.
//
// A synthesis draws kBitCells values and a frame kTracesPerFrame, so the
// steps between two generator states tell how many syntheses and frames
// ran in between.
#pragma once

#include <cstdint>

namespace random_sequence {

constexpr uint32_t Step(uint32_t state)
{
    return state * 22695477u + 1u;
}

// The state at entry: start-up discards one draw from the state 1.
constexpr uint32_t kStateAtEntry = Step(1);

// Generator steps from one state to another; -1 when more than 20 million
// steps lie between them.
inline long DrawsBetween(uint32_t from, uint32_t to)
{
    for (long n = 0; n <= 20'000'000; ++n, from = Step(from))
        if (from == to)
            return n;
    return -1;
}

}  // namespace random_sequence
