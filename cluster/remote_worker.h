// remote_worker.h - the part of a run on every rank but 0: its worker
// threads simulate the blocks rank 0 deals it and the results go back.
//
// Each point, the rank says it is ready, starts its workers (RunWorkers,
// error_rate/worker_pool.h) with a dealer that hands out the blocks rank 0
// has dealt, and reports their results as they finish, kReportedPerThread
// blocks a thread at a time, or at once when its threads have run out of
// blocks. Once rank 0 says the point is decided, the blocks not started
// are dropped and the workers end at their next block.
//
// Its communication loop runs on the calling thread beside the workers and
// sleeps between its looks for messages (kPollInterval). A quit signal of
// its own, or a failure of its simulators, is told to rank 0 and stops the
// workers; rank 0 then stops the whole run. A rank that has told rank 0
// and hears nothing back within kStopWaitTime takes rank 0 for gone: rank
// 1 says so (lost_run.h).
//
//     RemoteWorker worker(link, options);
//     worker.Greet();
//     for (size_t i = 0; i < points.size(); ++i) {
//         const PointEnd end = worker.Measure(i, points[i]);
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
#include <vector>

namespace cluster {

class RemoteDealer;
class WorkersThread;

class RemoteWorker {
public:
    RemoteWorker(Link& link, const MpiRunOptions& options);

    // Tells rank 0 this rank's threads.
    void Greet();
    // Point index of the run, on every process of it.
    PointEnd Measure(size_t index, const error_rate::SweepPoint& point);

private:
    // Returns after a message that ends the point, so that what follows
    // it is served by the next point.
    void Serve(size_t index, RemoteDealer* dealer);
    void NoteQuitSignal(RemoteDealer& dealer);
    void NoteFailure(WorkersThread& workers);
    void Report(size_t index, RemoteDealer& dealer);
    PointEnd Stopped() const;
    PointEnd Lose(RemoteDealer& dealer, WorkersThread& workers, bool rankZeroGone);

    Link& FLink;
    const MpiRunOptions& FOptions;
    unsigned FThreads;
    std::optional<Decided> FDecided;  // of the point being measured
    std::optional<Stop> FStop;
    bool FAskedToStop = false;  // told rank 0 of a quit or a failure
    std::chrono::steady_clock::time_point FStopDue;
    std::exception_ptr FFailure;  // this rank's own
    std::vector<BlockReport> FDone;
    std::vector<uint64_t> FWords;
};

}  // namespace cluster
