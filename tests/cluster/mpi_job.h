// mpi_job.h - cluster_dummy_run started under mpirun, as the cluster
// suites start it: mpirun and its flags as the build found and set them
// (EYEDIAGRAM_MPIRUN_FLAGS), through the one runner of the tests
// (tests/support/run_program.h), and the local results to hold it to.
#pragma once

#include "tests/cluster/dummy_simulator.h"
#include "tests/support/run_program.h"

#include "error_rate/experiment.h"
#include "error_rate/sweep.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mpi_job {

// A block's work in the suites: a few microseconds.
constexpr uint64_t kWork = 1000;

struct Job {
    Job(std::string scenarioName, int processCount, unsigned threadCount)
        : scenario(std::move(scenarioName)), processes(processCount), threads(threadCount)
    {
    }

    std::string scenario;
    int processes = 1;
    unsigned threads = 1;
    std::vector<std::string> extraFlags;  // before the processes, e.g. -q
    // When set, rank 0 runs under a shell that writes its exit status to
    // this file (mpirun's own status is that of the first process to fail).
    std::string rankZeroStatus;
};

inline std::vector<std::string> Arguments(const Job& job)
{
    std::vector<std::string> arguments;
    std::istringstream flags(EYEDIAGRAM_MPIRUN_FLAGS);
    for (std::string flag; flags >> flag;)
        arguments.push_back(flag);
    arguments.insert(arguments.end(), job.extraFlags.begin(), job.extraFlags.end());
    const std::vector<std::string> program
        = {CLUSTER_DUMMY_RUN, job.scenario, std::to_string(job.threads), std::to_string(kWork)};
    const auto add = [&](int processes, bool wrapped) {
        arguments.insert(arguments.end(), {"-np", std::to_string(processes)});
        if (wrapped)
            // The shell outlives the program's SIGTERM from mpirun to say
            // how it ended (a trapped signal is the default one again in
            // the program it starts).
            arguments.insert(arguments.end(),
                {"/bin/sh", "-c",
                    "trap true TERM; \"$0\" \"$@\"; echo $? > '" + job.rankZeroStatus + "'"});
        arguments.insert(arguments.end(), program.begin(), program.end());
    };
    if (job.rankZeroStatus.empty()) {
        add(job.processes, false);
    } else {
        add(1, true);
        if (job.processes > 1) {
            arguments.push_back(":");
            add(job.processes - 1, false);
        }
    }
    return arguments;
}

inline run_program::Outcome Run(const Job& job, run_program::Launch launch = {})
{
    launch.arguments = Arguments(job);
    if (launch.timeout == std::chrono::seconds(120))
        launch.timeout = std::chrono::seconds(60);
    return run_program::RunProgram(EYEDIAGRAM_MPIRUN, launch);
}

// The lines the threaded experiment prints for the scenario's points in
// one process, up to the first it does not finish.
inline std::string LocalLines(const std::string& scenario, size_t points = ~size_t{0})
{
    const std::vector<dummy::Point> script = dummy::Scenario(scenario);
    error_rate::RunOptions options;
    options.threads = 2;
    std::string lines;
    if (scenario == "point") {
        const auto factory = dummy::SweepPoints(script, kWork)[0].factory;
        lines = dummy::Line(0, error_rate::MeasurePoint(factory, script[0].rule, options));
    } else {
        std::vector<error_rate::SweepPoint> sweep = dummy::SweepPoints(script, kWork);
        sweep.resize(std::min(sweep.size(), points));
        error_rate::MeasureSweep(sweep, options,
            [&](size_t i, const error_rate::PointResult& r) { lines += dummy::Line(i, r); });
    }
    return lines;
}

// How often line occurs in text, as a whole line.
inline int LineCount(const std::string& text, const std::string& line)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);)
        count += each == line;
    return count;
}

// The blocks of the "progress I B" lines of point I on standard error, in
// their order.
inline std::vector<uint64_t> Progress(const std::string& err, size_t point)
{
    std::vector<uint64_t> blocks;
    std::istringstream lines(err);
    const std::string prefix = "progress " + std::to_string(point) + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix))
            blocks.push_back(std::stoull(line.substr(prefix.size())));
    return blocks;
}

// The pid that "rank R pid P" on standard error names, or 0.
inline pid_t RankPid(const std::string& err, int rank)
{
    const std::string prefix = "rank " + std::to_string(rank) + " pid ";
    const size_t at = err.find(prefix);
    if (at == std::string::npos || err.find('\n', at) == std::string::npos)
        return 0;
    return pid_t(std::strtol(err.c_str() + at + prefix.size(), nullptr, 10));
}

}  // namespace mpi_job
