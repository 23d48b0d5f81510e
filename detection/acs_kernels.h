// acs_kernels.h - the add-compare-select loop of the Viterbi detector, one
// per instruction set, and the choice among them.
//
// A kernel runs `count` trellis steps, one per sample: for every state s it
// adds to the metrics of the two predecessors of s (Trellis::Predecessor)
// the branch metrics of the sample (branch_metric.h), keeps the smaller sum
// as the new metric of s and records which predecessor won in the step's
// decision word (traceback_walk.h). A tie goes to the predecessor whose
// oldest bit is 0. The metrics, int32, one per state in state order, are
// read at the start and written back at the end, so that runs of steps
// chain into one stream. Between its steps the kernel walks the traceback
// it is given a few steps on (any number; it stops at the walk's end).
//
// The vector paths work across states: AVX-512 holds all 16 metrics of
// E2PR4 in one register and takes two steps at a time (the four two-step
// paths into each state at once), AVX2 holds them in two registers; fewer
// states fill the first lanes of one. The integer sums are exact and every
// path computes the same branch metrics and the same comparisons, so all of
// them give the same metrics and decisions, bit for bit, on any input.
//
//   const AcsTables tables = MakeAcsTables(trellis);
//   const AcsKernel acs = AcsKernelFor(FastestAcsPath(), trellis.States());
//   acs(tables, metrics, samples, count, decisions, walk);
//
// FastestAcsPath() is decided once per process by the one processor check
// (kernels/vector_support.h); tests and benchmarks name a path themselves.
// Plain C++ without Qt.
#pragma once

#include "detection/traceback_walk.h"
#include "detection/trellis.h"

#include <cstddef>
#include <cstdint>

enum class AcsPath {
    kPortable,
    kAvx2,
    kAvx512,
};

constexpr AcsPath kAcsPaths[] = {AcsPath::kPortable, AcsPath::kAvx2, AcsPath::kAvx512};

const char* AcsPathName(AcsPath path);
// Whether this processor runs the path's kernels.
bool AcsPathRunsHere(AcsPath path);
// The fastest path that runs here, decided on first use.
AcsPath FastestAcsPath();

// A trellis's branches as the kernels read them, in lanes of 16.
struct AcsTables {
    static constexpr int kLanes = 16;
    // value[oldestBit][state]: the branch's value times kSampleScale; the
    // lanes past the trellis's states 0.
    alignas(64) float value[2][kLanes] = {};
    // When the branches take at most 8 values (PR4 3, EPR4 5, E2PR4 7), one
    // register of branch metrics serves two steps: lane 2j holds value j for
    // the first sample, lane 2j + 1 for the second.
    bool pairedLevels = false;
    alignas(64) float levels[kLanes] = {};
    // The lanes of those metrics on the two-step path into each state
    // through its predecessor with oldest bit d2 and that one's with
    // oldest bit d1: firstLane[d2][d1][state], secondLane[d2][state].
    alignas(64) int32_t firstLane[2][2][kLanes] = {};
    alignas(64) int32_t secondLane[2][kLanes] = {};
};

AcsTables MakeAcsTables(const Trellis& trellis);

// metrics: AcsTables::kLanes int32 aligned to 64 bytes, the trellis's
// states first (the kernels may write the rest); decisions: count words.
using AcsKernel = void (*)(const AcsTables& tables, int32_t* metrics, const float* samples,
    std::size_t count, uint32_t* decisions, TracebackWalk& walk);

// The kernel of the path for a trellis of 4, 8 or 16 states; the path must
// run here.
AcsKernel AcsKernelFor(AcsPath path, int states);
