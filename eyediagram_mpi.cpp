// eyediagram_mpi.cpp - the cluster program: the desktop program's
// --error-rate mode, its blocks spread over the processes of an MPI job.
//
//     mpirun -np N eyediagram-mpi --target all --snr 6:16:1 --seed 7
//
// It takes exactly the options of `eyediagram --error-rate` (the same
// reader, modes/error_rate_options.h) and writes exactly the same CSV, plot
// and progress (modes/error_rate_run.h), for any N and any --threads a
// process: rank 0 deals the blocks and folds them in block order
// (cluster/mpi_experiment.h) and alone writes; the other ranks only
// simulate. Before any work rank 0 tells the others whether there is any
// (its output may be refused), so none waits for a run that never starts.
//
// Exit status as the desktop program's mode: 0 when every point is written,
// 1 when an output cannot be written or a process of the run has died (one
// line, cluster/lost_run.h), 2 for a command line it does not understand; a
// quit signal (mpirun hands SIGINT, SIGTERM and SIGHUP to every process)
// stops every process at its next block with the finished points written,
// and each then ends by that signal.
#include "channel_experiment/channel_block_simulator.h"
#include "cluster/lost_run.h"
#include "cluster/mpi_experiment.h"
#include "cluster/mpi_session.h"
#include "desktop/quit_signals.h"
#include "modes/error_rate_options.h"
#include "modes/error_rate_run.h"
#include "modes/exit_status.h"

#include <csignal>
#include <iostream>
#include <sstream>
#include <vector>

#include <mpi.h>
#include <unistd.h>

#ifndef EYEDIAGRAM_VERSION
#error "EYEDIAGRAM_VERSION must name the program's version"
#endif

namespace {

constexpr ErrorRateProgram kProgram = {"eyediagram-mpi", EYEDIAGRAM_VERSION,
    "Measure bit-error rates of a partial-response read channel over the processes of an MPI "
    "job."};

std::vector<error_rate::SweepPoint> SweepPoints(
    std::span<const ExperimentPoint> points, const error_rate::StopRule& rule)
{
    std::vector<error_rate::SweepPoint> sweep;
    for (const ExperimentPoint& point : points)
        sweep.push_back({MakeSimulatorFactory(point), rule});
    return sweep;
}

// Rank 0's word to the others: 1 when the points are to be measured, 0 when
// the run ended before them.
void SayWhetherToMeasure(int go)
{
    MPI_Bcast(&go, 1, MPI_INT, 0, MPI_COMM_WORLD);
}

// The run's end on every rank: a lost process ends the program at once;
// a quit hands the signal back (negative) for the program to end by.
int Ended(const cluster::MpiSweepOutcome& outcome)
{
    if (outcome.end == cluster::RunEnd::kLost)
        cluster::EndLostRun();
    return outcome.end == cluster::RunEnd::kQuit ? -outcome.signal : kExitSuccess;
}

int RunRankZero(const ErrorRateOptions& options)
{
    bool told = false;
    int quit = 0;
    ErrorRateRunParts parts;
    parts.programName = kProgram.name;
    parts.endBySignal = false;
    parts.measure = [&](std::span<const ExperimentPoint> points, const error_rate::StopRule& rule,
                        const error_rate::RunOptions& run, const error_rate::PointDone& onPoint) {
        SayWhetherToMeasure(1);
        told = true;
        cluster::MpiRunOptions mpi;
        mpi.threads = run.threads;
        mpi.programName = kProgram.name;
        mpi.progressInterval = run.progressInterval;
        mpi.progress = run.progress;
        // A write that failed stops the run as a quit would.
        mpi.quitSignal = [cancel = run.cancel] {
            if (const int signal = QuitSignalNoted())
                return signal;
            return cancel && *cancel ? SIGTERM : 0;
        };
        const cluster::MpiSweepOutcome outcome
            = cluster::MeasureSweepOverMpi(SweepPoints(points, rule), mpi, onPoint, MPI_COMM_WORLD);
        quit = Ended(outcome);
        return outcome.finished;
    };
    const int status = RunErrorRate(options, std::cerr, isatty(STDERR_FILENO) != 0, parts);
    if (!told)
        SayWhetherToMeasure(0);
    return status < 0 ? status : (quit < 0 && status == kExitSuccess ? quit : status);
}

int RunOtherRank(const ErrorRateOptions& options)
{
    int go = 0;
    MPI_Bcast(&go, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (!go)
        return kExitSuccess;  // rank 0 has said why, and ends with its status
    NoteQuitSignals();
    cluster::MpiRunOptions mpi;
    mpi.threads = options.threads;
    mpi.programName = kProgram.name;
    mpi.quitSignal = [] { return QuitSignalNoted(); };
    const std::vector<ExperimentPoint> points = PlannedPoints(options);
    return Ended(cluster::MeasureSweepOverMpi(
        SweepPoints(points, options.rule), mpi, [](size_t, const error_rate::PointResult&) {},
        MPI_COMM_WORLD));
}

}  // namespace

int main(int argc, char** argv)
{
    int status = kExitSuccess;
    {
        cluster::MpiSession mpi(argc, argv);
        // Every rank reads the same words; only rank 0 says anything.
        std::ostringstream quiet;
        const bool speaks = mpi.Rank() == 0;
        const ErrorRateCommandLine commandLine = ReadErrorRateCommandLine(
            argc, argv, kProgram, speaks ? std::cout : quiet, speaks ? std::cerr : quiet);
        if (commandLine.exitStatus)
            return *commandLine.exitStatus;
        try {
            status = speaks ? RunRankZero(commandLine.options) : RunOtherRank(commandLine.options);
        } catch (const std::exception& e) {
            if (speaks)
                std::cerr << kProgram.name << ": " << e.what() << '\n';
            status = kExitFailure;
        }
    }
    if (status < 0)
        EndBySignal(-status);
    return status;
}
