// cluster_dummy_run - the cluster transport's test program: a scenario of
// dummy_simulator.h measured over MPI, ended as the cluster program ends.
//
//     mpirun -np N cluster_dummy_run SCENARIO THREADS WORK
//
// Rank 0 prints a line a finished point on standard output as it is
// delivered ("point" is measured by MeasurePointOverMpi, and its line
// printed finished or not; the others by MeasureSweepOverMpi). Standard
// error carries what the tests wait for: "rank R pid P" from every rank at
// the start, "progress I B" from rank 0 every 20 ms (point I folded to its
// B blocks), "point I done" from rank 0 after each point's line, "rank R
// stopped by signal S" from every rank a quit stopped (which then ends by
// that signal, as the desktop program's modes do), and at the end "seconds
// T", the measurement's time on rank 0. A lost process ends the run with
// status 1 (lost_run.h), a failure with rank 0's one line and status 1.
#include "cluster/lost_run.h"
#include "cluster/mpi_experiment.h"
#include "cluster/mpi_session.h"
#include "tests/cluster/dummy_simulator.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gQuitSignal = 0;

void NoteSignal(int signal)
{
    gQuitSignal = signal;
}

void NoteQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void Say(int fd, const std::string& text)
{
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

[[noreturn]] void EndBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    ::_exit(128 + signal);
}

int Run(const cluster::MpiSession& mpi, int argc, char** argv)
{
    const std::vector<dummy::Point> scenario
        = argc == 4 ? dummy::Scenario(argv[1]) : std::vector<dummy::Point>{};
    if (scenario.empty()) {
        if (mpi.Rank() == 0)
            Say(2, "usage: cluster_dummy_run point|sweep|endless|failing|bench THREADS WORK\n");
        return 2;
    }
    cluster::MpiRunOptions options;
    options.threads = unsigned(std::strtoul(argv[2], nullptr, 10));
    options.quitSignal = [] { return int(gQuitSignal); };
    options.programName = "cluster_dummy_run";
    options.progressInterval = std::chrono::milliseconds(20);
    options.progress = [](const error_rate::Progress& p) {
        Say(2, "progress " + std::to_string(p.point) + " " + std::to_string(p.blocks) + "\n");
    };
    const uint64_t work = std::strtoull(argv[3], nullptr, 10);
    const std::vector<error_rate::SweepPoint> points = dummy::SweepPoints(scenario, work);
    Say(2, "rank " + std::to_string(mpi.Rank()) + " pid " + std::to_string(::getpid()) + "\n");

    const auto started = std::chrono::steady_clock::now();
    cluster::RunEnd end = cluster::RunEnd::kFinished;
    int signal = 0;
    if (std::string(argv[1]) == "point") {
        const cluster::MpiPointOutcome outcome = cluster::MeasurePointOverMpi(
            points[0].factory, points[0].rule, options, MPI_COMM_WORLD);
        if (mpi.Rank() == 0 && outcome.end != cluster::RunEnd::kLost)
            Say(1, dummy::Line(0, outcome.result));
        end = outcome.end;
        signal = outcome.signal;
    } else {
        const cluster::MpiSweepOutcome outcome = cluster::MeasureSweepOverMpi(
            points, options,
            [](size_t i, const error_rate::PointResult& result) {
                Say(1, dummy::Line(i, result));
                Say(2, "point " + std::to_string(i) + " done\n");
            },
            MPI_COMM_WORLD);
        end = outcome.end;
        signal = outcome.signal;
    }
    if (end == cluster::RunEnd::kLost)
        cluster::EndLostRun();
    if (mpi.Rank() == 0) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        Say(2, "seconds " + std::to_string(took.count()) + "\n");
    }
    if (end == cluster::RunEnd::kQuit) {
        Say(2,
            "rank " + std::to_string(mpi.Rank()) + " stopped by signal " + std::to_string(signal)
                + "\n");
        return -signal;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    {
        cluster::MpiSession mpi(argc, argv);
        NoteQuitSignals();
        try {
            status = Run(mpi, argc, argv);
        } catch (const std::exception& e) {
            if (mpi.Rank() == 0)
                Say(2, std::string("cluster_dummy_run: ") + e.what() + "\n");
            status = 1;
        }
    }
    if (status < 0)
        EndBySignal(-status);
    return status;
}
