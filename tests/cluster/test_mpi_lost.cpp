// A process killed during a run (SIGKILL: nothing of it runs any more).
// mpirun then sends SIGTERM to the others; the run ends at once with one
// line on standard error, from rank 0 (or from rank 1 when rank 0 was
// killed), and rank 0 ends with status 1. mpirun itself ends with the
// killed process's status (137), by its own rule.
#include "tests/cluster/mpi_job.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kProcesses = 3;

class LostProcess : public ScratchFolderTest, public testing::WithParamInterface<int> {};

TEST_P(LostProcess, EndsTheRunWithOneLine)
{
    const int killed = GetParam();
    bool sent = false;
    run_program::Launch launch;
    launch.timeout = std::chrono::seconds(30);
    launch.watchErr = [&](pid_t, const std::string& err) {
        const pid_t target = mpi_job::RankPid(err, killed);
        if (!sent && target > 0 && err.find("point 1 done\n") != std::string::npos) {
            ::kill(target, SIGKILL);
            sent = true;
        }
    };
    // -q: mpirun's own notice of the dead process is left out, so that the
    // line is all there is.
    mpi_job::Job job("endless", kProcesses, 2);
    job.extraFlags = {"-q"};
    job.rankZeroStatus = Path("rank0_status");
    const run_program::Outcome run = mpi_job::Run(job, launch);
    ASSERT_TRUE(run.finished) << "a hang: " << run.err;
    ASSERT_TRUE(sent) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, mpi_job::LocalLines("endless", 2));
    EXPECT_EQ(mpi_job::LineCount(
                  run.err, "cluster_dummy_run: a process of the run ended; the run is stopped"),
        1)
        << run.err;
    if (killed != 0) {
        EXPECT_EQ(Read(Path("rank0_status")), "1\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Ranks, LostProcess, testing::Values(1, 2, 0),
    [](const testing::TestParamInfo<int>& test) { return "rank_" + std::to_string(test.param); });

}  // namespace
