// traceback_walk.h - a traceback through the Viterbi detector's survivors,
// walked a few steps at a time.
//
// The detector starts a walk when a window of decisions is complete, from
// the best state at its end, and the add-compare-select kernels take it a
// few steps further between their own steps: the walk is a chain of
// dependent scalar operations and the kernel's a chain of vector ones, so
// the processor runs both at once. Whoever walks, the steps and the bits
// are the same.
//
// A decision word holds the decisions of one step shifted up by the
// trellis's memory - 1: bit s + m - 1 is set when the survivor of state s
// comes from its predecessor with the oldest bit 1. Shifted so, the top bit
// of the predecessor is one shift and one mask of the word away:
//
//   Predecessor(s) = (s >> 1) | ((word >> s) & 2^(m-1))
//
// Plain C++ without Qt.
#pragma once

#include <cstddef>
#include <cstdint>

struct TracebackWalk {
    const uint32_t* decisions = nullptr;  // one word per step of the window
    uint8_t* bits = nullptr;              // the bit of every step walked, 0 or 1
    std::size_t steps = 0;                // steps left; the next is steps - 1
    uint32_t state = 0;                   // the state after step steps - 1
    uint32_t topBit = 0;                  // 2^(m-1)
};

// Walks up to `count` steps back: each step's bit is the newest bit of its
// state.
inline void WalkBack(TracebackWalk& walk, std::size_t count)
{
    // Locals, so that the byte stores cannot be taken to change the walk.
    const uint32_t* decisions = walk.decisions;
    uint8_t* bits = walk.bits;
    const uint32_t topBit = walk.topBit;
    const std::size_t last = walk.steps > count ? walk.steps - count : 0;
    std::size_t step = walk.steps;
    uint32_t state = walk.state;
    while (step > last) {
        --step;
        bits[step] = static_cast<uint8_t>(state & 1);
        state = (state >> 1) | ((decisions[step] >> state) & topBit);
    }
    walk.steps = step;
    walk.state = state;
}

// The same for a count known at compile time: straight-line steps while the
// walk is long enough, without a loop's branch per step.
template <std::size_t count> inline void WalkBackBy(TracebackWalk& walk)
{
    if (walk.steps < count) {
        WalkBack(walk, count);
        return;
    }
    const uint32_t* decisions = walk.decisions;
    uint8_t* bits = walk.bits;
    std::size_t step = walk.steps;
    uint32_t state = walk.state;
    for (std::size_t i = 0; i < count; ++i) {
        --step;
        bits[step] = static_cast<uint8_t>(state & 1);
        state = (state >> 1) | ((decisions[step] >> state) & walk.topBit);
    }
    walk.steps = step;
    walk.state = state;
}
