// mpi_session.h - MPI started for a program's lifetime.
//
// The cluster program makes one session first thing in main (MPI may take
// its own options out of argc and argv) and keeps it to the end, when it
// ends MPI. MPI is started with MPI_THREAD_FUNNELED: the worker threads
// never call MPI, only the thread that made the session does (the run's
// communication loop, mpi_experiment.h). Errors on MPI_COMM_WORLD are
// returned rather than fatal, so that the run can say what happened.
//
//     int main(int argc, char** argv)
//     {
//         cluster::MpiSession mpi(argc, argv);
//         ... if (mpi.Rank() == 0) write the header ...
//     }
//
// After a lost process do not let the session end: EndLostRun (lost_run.h)
// ends the program without MPI.
#pragma once

namespace cluster {

class MpiSession {
public:
    // Throws std::runtime_error when MPI cannot give the thread support.
    MpiSession(int& argc, char**& argv);
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    int Rank() const { return FRank; }
    int Size() const { return FSize; }

private:
    int FRank = 0;
    int FSize = 1;
};

}  // namespace cluster
