// The transport's results against the threaded experiment in one process,
// byte for byte: one point and a sweep whose points cost from one block to
// some ten thousand, on 1, 2 and 3 processes of 1 and 2 threads; and a
// simulator's failure on whichever process meets it, said once by rank 0.
#include "tests/cluster/mpi_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>

namespace {

using mpi_job::Job;

const std::string& Expected(const std::string& scenario)
{
    static std::map<std::string, std::string> lines;
    if (!lines.count(scenario))
        lines[scenario] = mpi_job::LocalLines(scenario);
    return lines[scenario];
}

struct Case {
    const char* scenario;
    int processes;
    unsigned threads;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.scenario << " on " << c.processes << " processes of " << c.threads << " threads";
}

class OverMpi : public testing::TestWithParam<Case> {};

TEST_P(OverMpi, GivesTheBytesOfOneProcess)
{
    const Case c = GetParam();
    const run_program::Outcome run = mpi_job::Run(Job(c.scenario, c.processes, c.threads));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Expected(c.scenario)) << run.err;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const char* scenario : {"point", "sweep"})
        for (const int processes : {1, 2, 3})
            for (const unsigned threads : {1u, 2u})
                cases.push_back({scenario, processes, threads});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Processes, OverMpi, testing::ValuesIn(Cases()), [](const testing::TestParamInfo<Case>& test) {
        return std::string(test.param.scenario) + "_" + std::to_string(test.param.processes)
            + "_processes_" + std::to_string(test.param.threads) + "_threads";
    });

// The sweep is what it is meant to be: points a thousandfold apart in
// cost, down to a single block.
TEST(OverMpi, TheSweepsPointsDifferAThousandfold)
{
    std::istringstream lines(Expected("sweep"));
    uint64_t fewest = ~uint64_t{0}, most = 0;
    for (std::string line; std::getline(lines, line);) {
        const uint64_t blocks = std::stoull(line.substr(line.find(',') + 1));
        fewest = std::min(fewest, blocks);
        most = std::max(most, blocks);
    }
    EXPECT_EQ(fewest, 1u);
    EXPECT_GE(most, 1000 * fewest);
}

TEST(OverMpi, AFailureStopsEveryProcessAndRankZeroSaysItOnce)
{
    EXPECT_THROW(mpi_job::LocalLines("failing"), std::runtime_error);
    const run_program::Outcome run = mpi_job::Run(Job("failing", 3, 2));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, mpi_job::LocalLines("failing", 1)) << "point 0's line alone";
    EXPECT_EQ(mpi_job::LineCount(run.err, "cluster_dummy_run: block 37 failed"), 1) << run.err;
}

}  // namespace
