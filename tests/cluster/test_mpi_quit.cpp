// A quit signal during a run: to mpirun (which passes SIGTERM to every
// process, whichever of SIGINT, SIGTERM and SIGHUP it got), or to one
// process alone. Every process stops by itself at its next block and ends
// by the signal; the points finished before stay written, the rest are
// not measured; nothing waits for mpirun's SIGKILL. Rank 0 reports its
// progress meanwhile.
#include "tests/cluster/mpi_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>

namespace {

constexpr int kProcesses = 3;

struct Case {
    int signal;
    int target;  // -1: mpirun; else the rank sent it
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << sigabbrev_np(c.signal) << " to "
         << (c.target < 0 ? std::string("mpirun") : "rank " + std::to_string(c.target));
}

class QuitSignal : public testing::TestWithParam<Case> {};

TEST_P(QuitSignal, StopsEveryProcessAndKeepsTheFinishedPoints)
{
    const Case c = GetParam();
    bool sent = false;
    run_program::Launch launch;
    launch.watchErr = [&](pid_t mpirun, const std::string& err) {
        const pid_t target = c.target < 0 ? mpirun : mpi_job::RankPid(err, c.target);
        if (!sent && target > 0 && err.find("point 1 done\n") != std::string::npos) {
            ::kill(target, c.signal);
            sent = true;
        }
    };
    const run_program::Outcome run = mpi_job::Run(mpi_job::Job("endless", kProcesses, 2), launch);
    ASSERT_TRUE(run.finished) << "a hang: " << run.err;
    ASSERT_TRUE(sent) << run.err;
    EXPECT_NE(run.status, 0) << run.err;
    EXPECT_EQ(run.out, mpi_job::LocalLines("endless", 2));
    const int term = c.target < 0 ? SIGTERM : c.signal;
    for (int rank = 0; rank < kProcesses; ++rank)
        EXPECT_EQ(
            mpi_job::LineCount(run.err,
                "rank " + std::to_string(rank) + " stopped by signal " + std::to_string(term)),
            1)
            << run.err;
    EXPECT_EQ(run.err.find("ended; the run is stopped"), std::string::npos) << run.err;
}

// Rank 0's progress reports, of the point under way, as it folds.
TEST(QuitSignal, TheRunReportsItsProgressUntilStopped)
{
    bool sent = false;
    run_program::Launch launch;
    launch.watchErr = [&](pid_t mpirun, const std::string& err) {
        if (!sent && mpi_job::Progress(err, 2).size() >= 3) {
            ::kill(mpirun, SIGTERM);
            sent = true;
        }
    };
    const run_program::Outcome run = mpi_job::Run(mpi_job::Job("endless", 2, 1), launch);
    ASSERT_TRUE(run.finished) << "a hang: " << run.err;
    const std::vector<uint64_t> blocks = mpi_job::Progress(run.err, 2);
    ASSERT_GE(blocks.size(), 3u) << run.err;
    EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end()));
    EXPECT_LT(blocks.front(), blocks.back()) << "the fold moves on";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal,
    testing::Values(
        Case{SIGTERM, -1}, Case{SIGINT, -1}, Case{SIGHUP, -1}, Case{SIGTERM, 2}, Case{SIGINT, 0}),
    [](const testing::TestParamInfo<Case>& test) {
        return std::string(sigabbrev_np(test.param.signal)) + "_to_"
            + (test.param.target < 0 ? std::string("mpirun")
                                     : "rank_" + std::to_string(test.param.target));
    });

}  // namespace
