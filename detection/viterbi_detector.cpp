// viterbi_detector.cpp - the stream, its windows of survivors and the
// bits' release.
#include "detection/viterbi_detector.h"

#include <algorithm>
#include <cassert>

ViterbiDetector::ViterbiDetector(const Trellis& trellis) : ViterbiDetector(trellis, Options{})
{
}

ViterbiDetector::ViterbiDetector(const Trellis& trellis, Options options)
    : FTrellis(trellis), FTables(MakeAcsTables(trellis)), FPath(options.path),
      FKernel(AcsKernelFor(options.path, trellis.States())),
      FTracebackLength(options.tracebackLength),
      FDecisions(std::size_t(options.tracebackLength + 2 * kBlock)), FWalkBits(FDecisions.size()),
      FReady(std::size_t{kBlock})
{
    assert(options.tracebackLength >= 1 && options.tracebackLength <= kMaxTracebackLength);
}

std::size_t ViterbiDetector::Detect(std::span<const float> samples, std::span<uint8_t> bits)
{
    assert(bits.size() >= samples.size());
    std::size_t written = 0;
    for (std::size_t at = 0; at < samples.size();) {
        const std::size_t run = std::min(samples.size() - at, Capacity() - FSteps);
        FKernel(FTables, FMetrics, samples.data() + at, run, FDecisions.data() + FSteps, Walk());
        FSteps += run;
        FTaken += run;
        at += run;
        if (FSteps == Capacity()) {
            // The bits owed before the window's last sample are the last
            // block's; then this window's block is decided.
            written += Release(Owed(FTaken - 1), bits.data() + written);
            CompleteWindow();
        }
        written += Release(Owed(FTaken), bits.data() + written);
    }
    return written;
}

std::size_t ViterbiDetector::Flush(std::span<uint8_t> bits)
{
    assert(bits.size() >= std::min(uint64_t(Delay()), FTaken - FWritten));
    WalkBack(Walk(), FWalk.steps);
    std::size_t written = Release(FReadyEnd - FReadyFirst, bits.data());
    const std::size_t decided = FWalked ? std::size_t{kBlock} : 0;
    std::copy_n(FWalkBits.begin(), decided, bits.begin() + std::ptrdiff_t(written));
    written += decided;
    StartWalk(FSteps);
    WalkBack(Walk(), FWalk.steps);
    std::copy(FWalkBits.begin() + std::ptrdiff_t(decided),
        FWalkBits.begin() + std::ptrdiff_t(FSteps), bits.begin() + std::ptrdiff_t(written));
    written += FSteps - decided;
    Reset();
    return written;
}

void ViterbiDetector::Reset()
{
    std::fill(std::begin(FMetrics), std::end(FMetrics), 0);
    FSteps = 0;
    FWalked = false;
    FWalk = {};
    FReadyFirst = FReadyEnd = 0;
    FTaken = FWritten = 0;
}

// Steps the decisions hold before the next window is complete: the first
// window, then a block beyond the window being walked.
std::size_t ViterbiDetector::Capacity() const
{
    return std::size_t(FTracebackLength + kBlock) + (FWalked ? std::size_t{kBlock} : 0);
}

// The window walked so far is finished and its block's bits are ready; the
// window moves on by a block, and its walk starts from the best state now.
void ViterbiDetector::CompleteWindow()
{
    if (FWalked) {
        WalkBack(Walk(), FWalk.steps);
        assert(FReadyFirst == FReadyEnd);
        std::copy_n(FWalkBits.begin(), kBlock, FReady.begin());
        FReadyFirst = 0;
        FReadyEnd = kBlock;
        std::copy(FDecisions.begin() + kBlock, FDecisions.begin() + std::ptrdiff_t(FSteps),
            FDecisions.begin());
        FSteps -= kBlock;
    }
    StartWalk(FSteps);
    FWalked = true;
    const int32_t best = FMetrics[FWalk.state];
    for (int s = 0; s < FTrellis.States(); ++s)
        FMetrics[s] -= best;
}

TracebackWalk& ViterbiDetector::Walk()
{
    FWalk.decisions = FDecisions.data();
    FWalk.bits = FWalkBits.data();
    return FWalk;
}

void ViterbiDetector::StartWalk(std::size_t steps)
{
    FWalk.steps = steps;
    FWalk.state = uint32_t(BestState());
    FWalk.topBit = uint32_t(FTrellis.States() / 2);
}

// The first of the states with the smallest metric.
int ViterbiDetector::BestState() const
{
    int best = 0;
    for (int state = 1; state < FTrellis.States(); ++state)
        if (FMetrics[state] < FMetrics[best])
            best = state;
    return best;
}

std::size_t ViterbiDetector::Owed(uint64_t taken) const
{
    const auto delay = uint64_t(Delay());
    return taken > delay ? std::size_t(taken - delay - FWritten) : 0;
}

std::size_t ViterbiDetector::Release(std::size_t count, uint8_t* bits)
{
    assert(count <= FReadyEnd - FReadyFirst);
    std::copy_n(FReady.begin() + std::ptrdiff_t(FReadyFirst), count, bits);
    FReadyFirst += count;
    FWritten += count;
    return count;
}
