// coordinator.h - rank 0's part of a run: the fold of every point, the
// dealing of its blocks, and the run's stop.
//
// Rank 0 keeps the point's OrderedAccumulator (error_rate/
// ordered_accumulator.h) and deals block indexes from its one counter, in
// order, within the fold's window: to its own worker threads one at a time
// as they take them, and to each other rank, whenever what that rank holds
// (blocks dealt and not yet reported) has fallen kReportedPerThread blocks a
// thread below kHeldPerThread a thread, enough to fill it up again, a
// block a thread to each rank in turn (and until all are ready for a
// point, that alone). So every rank asks by reporting, the dealing follows the ranks'
// speed to the end of a point however long it is, the blocks are computed
// nearly in their order (so few are computed past the stop), and a message
// carries kReportedPerThread blocks a thread or more. Results are folded in block
// order as they come, from any rank; once the rule is decided every rank
// is told the totals, which count exactly blocks 0 .. n.
//
// Its communication loop runs on the calling thread, beside as many worker
// threads as the other ranks have: it takes no processor of its own, as it
// sleeps between its looks for messages (kPollInterval), and a thread kept
// for it would spin inside MPI (Open MPI's waits are busy) and take one
// core of the machine from the workers for a few hundred messages a
// second. Its cost is its wakes, some 3 % of a core. A quit signal of its
// own or a rank's kQuit, or a failure (its simulators', a rank's kFailed,
// or the caller's), stops the run: every rank is told and must answer
// within kStopAnswerTime, or the run is lost.
//
//     Coordinator coordinator(link, options);
//     if (auto end = coordinator.Greet()) return *end;  // stopped first
//     for (size_t i = 0; i < points.size(); ++i) {
//         const PointEnd end = coordinator.Measure(i, points[i]);
//         ...
//     }
#pragma once

#include "cluster/link.h"
#include "cluster/point_end.h"
#include "cluster/run_options.h"
#include "error_rate/sweep.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace cluster {

class LocalDealer;
class WorkersThread;
struct Fold;

class Coordinator {
public:
    Coordinator(Link& link, const MpiRunOptions& options);

    // Every other rank's hello (its threads); an end when the run was
    // stopped or lost before all came.
    std::optional<PointEnd> Greet();
    // Point index of the run, on every process of it.
    PointEnd Measure(size_t index, const error_rate::SweepPoint& point);
    // Stops the run for the caller's failure after point index.
    PointEnd Fail(size_t index, std::exception_ptr failure);

private:
    struct PendingStop {
        StopReason reason = StopReason::kQuit;
        int signal = 0;
        std::exception_ptr failure;
        std::string text;
    };

    void Serve(size_t index, Fold& fold);
    void TakeReport(size_t index, int rank, std::span<const uint64_t> words, Fold& fold);
    void Deal(size_t index, Fold& fold);
    void Report(size_t index, Fold& fold, std::chrono::steady_clock::time_point& due);
    PointEnd Finish(size_t index, Fold& fold, LocalDealer& dealer, WorkersThread& workers);
    void NoteQuitSignal();
    void NoteStop(StopReason reason, int signal, std::exception_ptr failure, std::string text);
    PointEnd StopRun(size_t index, Fold* fold, LocalDealer* dealer, WorkersThread* workers);
    PointEnd Lose(LocalDealer* dealer, WorkersThread* workers);

    Link& FLink;
    const MpiRunOptions& FOptions;
    unsigned FThreads;
    uint64_t FWindow;
    std::vector<uint64_t> FHeldAtMost;         // by rank: kHeldPerThread a thread
    std::vector<uint64_t> FThreadsOf;          // by rank
    std::vector<uint64_t> FHeld;               // by rank: dealt, not yet reported
    std::vector<bool> FReady;                  // by rank: at the current point
    std::vector<bool> FDealing;                // by rank: in the deal under way
    std::vector<std::vector<BlockRun>> FRuns;  // by rank: what it is dealt now
    int FWaitingReady = 0;                     // ranks not yet ready for the current point
    std::optional<std::chrono::steady_clock::time_point> FFirstReady;
    std::optional<PendingStop> FStop;
    std::vector<uint64_t> FWords;
};

}  // namespace cluster
