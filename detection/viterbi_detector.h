// viterbi_detector.h - maximum-likelihood sequence detection of the bits
// behind the samples of a partial-response channel: the Viterbi algorithm
// on the target's trellis (trellis.h), over one endless stream.
//
// Samples go in at the sampling instants, in chunks of any size; the
// metrics and the survivors carry over from one chunk to the next, so the
// decisions do not depend on how the stream is cut. The first sample may
// follow any bits at all (every state starts equal). The branch metric is
// the squared distance of the sample to the branch's noiseless value
// (branch_metric.h), the add-compare-select runs on the fastest kernel this
// processor has (acs_kernels.h), and every kernel gives the same
// decisions, bit for bit.
//
// A bit is decided by tracing the survivors back from the best state (the
// first of the best, on a tie) at least tracebackLength steps after the
// bit's own. The traceback starts once per block of kBlock steps and
// decides the block's bits; the kernels walk it during the next block's
// steps, so it costs next to nothing.
//
// kTracebackLength = 96, measured: against a traceback of 1024, on 10^8
// random bits per target at 4, 6, 8 and 10 dB (rates from 1.6e-1 down to
// 2.6e-3), tracebacks of 64, 96 and 192 changed no decision of any target
// at any rate; 56 changed one (E2PR4 at 1.6e-1), 48 up to 13 (E2PR4 at
// 1e-1), 32 up to 82 in 2 x 10^7 bits. 96 is half as much again as the
// shortest that changed nothing; a longer traceback costs only delay.
//
// Decisions come out at a fixed delay, Delay() = tracebackLength
// + 2 kBlock - 1 samples (607 by default): Detect writes the bit of sample
// k when sample k + Delay() goes in, one bit for each sample after the
// first Delay().
// Flush decides the rest (the last ones with what the stream gave) and
// starts a new stream. A bit is written as 1 for a = +1 and 0 for a = -1.
//
//   ViterbiDetector detector{Trellis(target)};
//   std::vector<uint8_t> bits(samples.size());
//   bits.resize(detector.Detect(samples, bits));     // as many, once warm
//   std::vector<uint8_t> rest(detector.Delay());
//   rest.resize(detector.Flush(rest));
//
// Memory is sized at construction; Detect and Flush never allocate. The
// metrics are int32 and lose the best state's metric at every block, which
// changes no comparison, so they stay small in an endless stream. Plain
// C++ without Qt.
#pragma once

#include "detection/acs_kernels.h"
#include "detection/traceback_walk.h"
#include "detection/trellis.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ViterbiDetector {
public:
    static constexpr int kTracebackLength = 96;
    static constexpr int kBlock = 256;
    // Longer tracebacks would let the metrics outgrow int32 between two
    // blocks.
    static constexpr int kMaxTracebackLength = 1024;

    struct Options {
        int tracebackLength = kTracebackLength;  // 1 .. kMaxTracebackLength
        AcsPath path = FastestAcsPath();         // must run here
    };

    explicit ViterbiDetector(const Trellis& trellis);
    ViterbiDetector(const Trellis& trellis, Options options);

    // Takes the samples and writes the bits they decide into bits, which
    // must hold samples.size(); returns how many it wrote.
    std::size_t Detect(std::span<const float> samples, std::span<uint8_t> bits);
    // Writes the bits of the samples not decided yet into bits, which must
    // hold Delay() (or as many samples as went in, when fewer); returns how
    // many, and starts a new stream.
    std::size_t Flush(std::span<uint8_t> bits);
    // Forgets the stream without deciding its rest.
    void Reset();

    int Delay() const { return FTracebackLength + 2 * kBlock - 1; }
    AcsPath Path() const { return FPath; }

private:
    TracebackWalk& Walk();
    std::size_t Capacity() const;
    void CompleteWindow();
    void StartWalk(std::size_t steps);
    int BestState() const;
    std::size_t Release(std::size_t count, uint8_t* bits);
    std::size_t Owed(uint64_t taken) const;

    Trellis FTrellis;
    AcsTables FTables;
    AcsPath FPath;
    AcsKernel FKernel;
    int FTracebackLength;
    alignas(64) int32_t FMetrics[AcsTables::kLanes] = {};
    // Decision words, oldest first: a window of tracebackLength + kBlock
    // steps being walked back, then the next block's steps.
    std::vector<uint32_t> FDecisions;
    std::size_t FSteps = 0;
    // Whether a walk has started on the window: the bits of its first
    // kBlock steps are then the walk's. The walk's pointers are set before
    // every use, so that a copied detector walks its own buffers.
    bool FWalked = false;
    TracebackWalk FWalk;
    std::vector<uint8_t> FWalkBits;
    // Bits decided and not written yet.
    std::vector<uint8_t> FReady;
    std::size_t FReadyFirst = 0, FReadyEnd = 0;
    // Samples taken and bits written since the stream began.
    uint64_t FTaken = 0, FWritten = 0;
};
