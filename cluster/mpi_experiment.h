// mpi_experiment.h - an error-rate point, or a curve's points, measured by
// every process of an MPI communicator, each on its worker threads.
//
// The result is the threaded experiment's (error_rate/experiment.h,
// sweep.h) to the bit, for any number of processes and of threads in each:
// a block depends on its index alone, and rank 0 folds the blocks in index
// order with the one stopping rule (coordinator.h), so a point counts
// exactly blocks 0 .. n wherever they were computed. Rank 0 deals the
// blocks on demand, a few a thread at a time, so every process
// stays busy to the end of a point whether it takes two blocks or twenty
// thousand; the others simulate what they are dealt (remote_worker.h).
//
// Every process of the communicator calls the same function with the same
// points and options at once, from the thread that calls MPI (the session's,
// mpi_session.h). Each process's communication loop runs on that thread and
// sleeps between its looks for messages; the worker threads never call
// MPI.
//
//     MpiRunOptions options;
//     options.threads = threads;  // 0: every processor a process may use
//     options.quitSignal = [] { return QuitSignalNoted(); };
//     const MpiSweepOutcome outcome = MeasureSweepOverMpi(points, options,
//         [&](size_t i, const PointResult& r) { WriteRow(i, r); }, MPI_COMM_WORLD);
//     if (outcome.end == RunEnd::kLost) EndLostRun();
//     if (outcome.end == RunEnd::kQuit) EndBySignal(outcome.signal);
//
// How a run ends:
// - finished: every point measured; onPoint was called on rank 0 for each,
//   in order, as each was decided (before the next began).
// - quit: a quit signal noted by any process (mpirun passes SIGINT, SIGTERM
//   and SIGHUP to every process as SIGTERM) stops every process at its next
//   block; the points finished before are delivered, the one under way is
//   not. Every process returns kQuit with the same signal (the first noted)
//   and the same count, so that all can end as the program ends on a quit.
// - lost: a process has died (or stopped answering): rank 0, or rank 1 if
//   rank 0 is the one, has said so in one line (lost_run.h), and every
//   process that noticed returns kLost and must end by EndLostRun.
// - failed: the factory or a simulator threw on some process, or onPoint or
//   progress did on rank 0: every process is stopped, and the failure is
//   thrown on every process (the original on the one where it happened, a
//   std::runtime_error with its message on the others).
//
// Plain C++ over MPI's C interface; no Qt.
#pragma once

#include "cluster/run_options.h"
#include "error_rate/experiment.h"
#include "error_rate/sweep.h"

#include <cstddef>
#include <mpi.h>
#include <span>

namespace cluster {

struct MpiPointOutcome {
    // As MeasurePoint's: finished only when the rule decided it.
    error_rate::PointResult result;
    RunEnd end = RunEnd::kFinished;
    int signal = 0;  // the quit signal, with kQuit
};

struct MpiSweepOutcome {
    size_t finished = 0;  // points delivered (on rank 0) or decided
    RunEnd end = RunEnd::kFinished;
    int signal = 0;  // the quit signal, with kQuit
};

MpiPointOutcome MeasurePointOverMpi(const error_rate::SimulatorFactory& factory,
    const error_rate::StopRule& rule, const MpiRunOptions& options, MPI_Comm comm);

// onPoint is called on rank 0 only.
MpiSweepOutcome MeasureSweepOverMpi(std::span<const error_rate::SweepPoint> points,
    const MpiRunOptions& options, const error_rate::PointDone& onPoint, MPI_Comm comm);

}  // namespace cluster
