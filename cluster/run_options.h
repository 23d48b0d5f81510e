// run_options.h - how a measurement over MPI runs, and how a run can end.
//
// Every process of the run passes the same options but for the callbacks,
// which only rank 0's are called of (progress), or which each process
// answers for itself (quitSignal).
//
//     MpiRunOptions options;
//     options.threads = 2;                                   // each process
//     options.quitSignal = [] { return QuitSignalNoted(); };  // 0: none yet
//
// A run ends finished, stopped by a quit signal (every process stops at its
// next block; the points finished before are kept), or lost: a process of
// it has ended (mpirun ends the others; see lost_run.h).
//
// Plain C++, no MPI.
#pragma once

#include "error_rate/experiment.h"

#include <chrono>
#include <functional>
#include <string>

namespace cluster {

struct MpiRunOptions {
    // Worker threads of each process; 0: the processors it may run on
    // (error_rate::ProcessorCount, its affinity mask: mpirun's binding).
    unsigned threads = 0;
    // The quit signal this process has noted, or 0; asked by its
    // communication loop between its looks for messages.
    std::function<int()> quitSignal;
    // Called on rank 0 from the calling thread, at most once an interval.
    std::function<void(const error_rate::Progress&)> progress;
    std::chrono::milliseconds progressInterval{200};
    // Names the program in the line that says a process was lost.
    std::string programName = "eyediagram-mpi";
};

enum class RunEnd {
    kFinished,
    kQuit,
    kLost,
};

}  // namespace cluster
