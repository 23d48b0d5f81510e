// Speed of the cluster transport: the same run on N processes of one
// thread against one process of one thread, measured in turn in the same
// run of this program.
//
// BM_ClusterScaling/N: the dummy sweep "bench" of cluster_dummy_run
// (tests/cluster/dummy_simulator.h: points of some 60, 600 and 2,600 blocks
// of about a millisecond each, CPU-bound) under mpirun, on one process and
// on N, each timed by rank 0's own clock around the measurement (MPI's
// start-up left out, the first contact between the processes in); then N
// copies of the one-process run at once, each alone in its job.
//   one_process_s, n_processes_s   the run's time
//   efficiency      one_process_s over N times n_processes_s (goal: >= 0.8)
//   machine_share   one_process_s over the copies' mean time: the share of a
//                   processor that each of N busy processes gets from this
//                   machine as it is loaded at that moment (1 on an idle one)
// A run whose lines differ from the one-process run's is an error.
#include "error_rate/experiment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// About a millisecond a block on this machine, as a block of the real
// experiment.
constexpr const char* kWork = "100000";

struct Ran {
    bool ok = false;
    std::string lines;  // standard output: the points
    double seconds = 0;
};

// A folder of this program's own for the runs' standard error, removed
// when it ends.
struct ScratchFolder {
    ScratchFolder()
    {
        if (!::mkdtemp(name.data()))
            name.clear();
    }
    ~ScratchFolder()
    {
        if (!name.empty())
            ::rmdir(name.c_str());
    }
    std::string name = "/tmp/eyediagram_cluster_bench.XXXXXX";
};

const std::string& Scratch()
{
    static const ScratchFolder folder;
    return folder.name;
}

struct Started {
    FILE* out = nullptr;
    std::string err;  // the file standard error goes to
};

Started Start(int processes)
{
    static int runs = 0;
    Started run;
    run.err = Scratch() + "/err" + std::to_string(runs++);
    const std::string command = std::string(EYEDIAGRAM_MPIRUN) + " " + EYEDIAGRAM_MPIRUN_FLAGS
        + " -np " + std::to_string(processes) + " " + CLUSTER_DUMMY_RUN + " bench 1 " + kWork
        + " 2>'" + run.err + "'";
    run.out = ::popen(command.c_str(), "r");
    return run;
}

// Reads a run to its end: its point lines, and the time from "seconds T"
// on its standard error.
Ran Finish(const Started& run)
{
    Ran ran;
    if (!run.out)
        return ran;
    char line[256];
    while (std::fgets(line, sizeof line, run.out))
        ran.lines += line;
    const bool exited = ::pclose(run.out) == 0;
    std::ifstream err(run.err);
    for (std::string text; std::getline(err, text);)
        if (text.starts_with("seconds "))
            ran.seconds = std::stod(text.substr(8));
    std::remove(run.err.c_str());
    ran.ok = exited && ran.seconds > 0;
    return ran;
}

void BM_ClusterScaling(benchmark::State& state)
{
    const auto processes = static_cast<int>(state.range(0));
    double one = 0, many = 0, copies = 0;
    for (auto _ : state) {
        const Ran single = Finish(Start(1));
        const Ran spread = Finish(Start(processes));
        std::vector<Started> started;
        for (int i = 0; i < processes; ++i)
            started.push_back(Start(1));
        double copySeconds = 0;
        bool copiesOk = true;
        for (const Started& run : started) {
            const Ran copy = Finish(run);
            copiesOk &= copy.ok;
            copySeconds += copy.seconds;
        }
        if (!single.ok || !spread.ok || !copiesOk) {
            state.SkipWithError("a run failed");
            return;
        }
        if (spread.lines != single.lines) {
            state.SkipWithError("N processes measured other points than one");
            return;
        }
        one += single.seconds;
        many += spread.seconds;
        copies += copySeconds / processes;
        state.SetIterationTime(single.seconds + spread.seconds);
    }
    state.counters["one_process_s"] = one / double(state.iterations());
    state.counters["n_processes_s"] = many / double(state.iterations());
    state.counters["efficiency"] = one / (processes * many);
    state.counters["machine_share"] = one / copies;
}
BENCHMARK(BM_ClusterScaling)
    ->DenseRange(1, error_rate::ProcessorCount())
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
