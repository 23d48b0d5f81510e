// mpi_session.cpp - MPI_Init_thread and MPI_Finalize.
#include "cluster/mpi_session.h"

#include <cassert>
#include <mpi.h>
#include <stdexcept>

namespace cluster {

MpiSession::MpiSession(int& argc, char**& argv)
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    assert(!initialised);
    int provided = MPI_THREAD_SINGLE;
    // Errors before and during start-up are MPI's to report: it ends the
    // process with its own message.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    if (provided < MPI_THREAD_FUNNELED) {
        MPI_Finalize();
        throw std::runtime_error("MPI does not allow worker threads beside its calls");
    }
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    MPI_Comm_rank(MPI_COMM_WORLD, &FRank);
    MPI_Comm_size(MPI_COMM_WORLD, &FSize);
}

MpiSession::~MpiSession()
{
    MPI_Finalize();
}

}  // namespace cluster
