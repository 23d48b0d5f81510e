// point_end.h - how one point of a run over MPI ended, as both sides of
// the run (coordinator.h, remote_worker.h) report it to the measurement
// (mpi_experiment.h).
//
// A finished point carries its totals, the same on every process; a
// stopped one the point the run stopped at (rank 0's, which a rank may
// hear of while it is still at the point before), the totals folded there
// and the quit signal; a failed one the failure as well, which every
// process rethrows; a lost one nothing.
#pragma once

#include "cluster/run_options.h"
#include "error_rate/experiment.h"

#include <cstddef>
#include <exception>

namespace cluster {

struct PointEnd {
    RunEnd end = RunEnd::kFinished;
    size_t point = 0;
    error_rate::PointResult result;
    int signal = 0;
    std::exception_ptr failure;
};

}  // namespace cluster
