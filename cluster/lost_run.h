// lost_run.h - the end of a run that has lost one of its processes.
//
// When a process of a run dies, MPI cannot finish the run any more (not
// even MPI_Finalize, which waits for every process), so each process that
// notices ends at once with status 1, after one process alone has said so
// in one line on standard error:
//
//     eyediagram-mpi: a process of the run ended; the run is stopped
//
// The measurement (mpi_experiment.h) says it, from rank 0, or from rank 1
// when rank 0 is the one that has gone, and reports the loss; the program
// then writes what it still can (the points already finished are written)
// and calls EndLostRun.
#pragma once

#include <string_view>

namespace cluster {

// The line above, with the program's name, in one write.
void SayRunLost(std::string_view program);

// Flushes the C streams and ends the process with status 1, without
// destructors, exit handlers or MPI.
[[noreturn]] void EndLostRun();

}  // namespace cluster
