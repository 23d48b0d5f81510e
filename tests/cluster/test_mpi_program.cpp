// The cluster program against the desktop program's --error-rate mode: the
// same options give the same bytes for 1, 2 and 3 processes of 1 and 2
// threads; a quit signal to mpirun keeps the finished points; a command
// line it does not understand is the desktop program's one line.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Small runs: a curve of each target on the ideal channel and one on the
// Lorentzian, a bathtub, each point a few blocks.
const std::vector<std::vector<std::string>> kRuns = {
    {"--target", "all", "--snr", "6:12:3", "--seed", "7", "--bits", "600000"},
    {"--target", "epr4", "--density", "2.5", "--taps", "11", "--snr", "9:13:2", "--errors", "40"},
    {"--target", "pr4", "--snr", "10", "--bathtub", "--bits", "300000", "--seed", "3"},
};

run_program::Outcome Desktop(std::vector<std::string> arguments)
{
    run_program::Launch launch;
    launch.arguments = {"--error-rate"};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    return run_program::RunProgram(EYEDIAGRAM_EXE, launch);
}

run_program::Launch UnderMpirun(int processes, std::vector<std::string> arguments)
{
    run_program::Launch launch;
    std::istringstream flags(EYEDIAGRAM_MPIRUN_FLAGS);
    for (std::string flag; flags >> flag;)
        launch.arguments.push_back(flag);
    launch.arguments.insert(
        launch.arguments.end(), {"-np", std::to_string(processes), EYEDIAGRAM_MPI_EXE});
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    return launch;
}

TEST(MpiProgram, GivesTheDesktopModesBytesForAnyProcessesAndThreads)
{
    for (const auto& run : kRuns) {
        const run_program::Outcome local = Desktop(run);
        ASSERT_EQ(local.status, 0) << local.err;
        ASSERT_GT(local.out.size(), 100u);
        for (const int processes : {1, 2, 3})
            for (const char* threads : {"1", "2"}) {
                SCOPED_TRACE(run[1] + " on " + std::to_string(processes) + " x " + threads);
                std::vector<std::string> arguments = run;
                arguments.insert(arguments.end(), {"--threads", threads});
                const run_program::Outcome spread
                    = run_program::RunProgram(EYEDIAGRAM_MPIRUN, UnderMpirun(processes, arguments));
                EXPECT_EQ(spread.status, 0) << spread.err;
                EXPECT_EQ(spread.out, local.out);
                EXPECT_EQ(spread.err, "");
            }
    }
}

// SIGTERM to mpirun once the first point is written: every process stops
// at its next block, the written points stay, and nothing hangs.
TEST(MpiProgram, AQuitSignalKeepsTheFinishedPoints)
{
    run_program::Launch launch = UnderMpirun(
        2, {"--target", "e2pr4", "--snr", "6:40:2", "--bits", "1000000000000", "--threads", "1"});
    bool sent = false;
    launch.watch = [&sent](pid_t mpirun, const std::string& out, const std::string&) {
        if (!sent && out.find("e2pr4,ideal,0,0,0,6,") != std::string::npos) {
            ::kill(mpirun, SIGTERM);
            sent = true;
        }
    };
    const run_program::Outcome o = run_program::RunProgram(EYEDIAGRAM_MPIRUN, launch);
    ASSERT_TRUE(o.finished) << "no hang";
    ASSERT_TRUE(sent);
    EXPECT_NE(o.status, 0);
    EXPECT_EQ(o.out.rfind("target,channel,", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("e2pr4,ideal,0,0,0,6,"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("e2pr4,ideal,0,0,0,40,"), std::string::npos) << "stopped early";
}

TEST(MpiProgram, ACommandLineItDoesNotUnderstandIsOneLine)
{
    const run_program::Outcome o
        = run_program::RunProgram(EYEDIAGRAM_MPIRUN, UnderMpirun(2, {"--snr", "12:6:1"}));
    EXPECT_NE(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("eyediagram-mpi: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("(see 'eyediagram-mpi --help')"), std::string::npos) << o.err;
}

}  // namespace
