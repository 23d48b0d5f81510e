// The threaded experiment: a point stops at the right block for either
// limit and counts exactly the blocks up to it, the same for 1, 2, 3 and 8
// threads, each block simulated once and none far past the stop; a cancel
// flag, a failing simulator, progress reports and the processor count; the
// sweep's delivery of finished points; workers fed by a dealer of another
// kind.
#include "error_rate/experiment.h"
#include "error_rate/sweep.h"
#include "error_rate/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace error_rate;

uint64_t Mix(uint64_t x)
{
    x = (x ^ (x >> 31)) * 0x7FB5D329728EA185ULL;
    return x ^ (x >> 27);
}

// A block's scripted count: mostly full blocks, some short, errors in about
// one block of three.
BlockResult Scripted(uint64_t b)
{
    const uint64_t h = Mix(b + 1);
    return {b % 11 == 4 ? kBlockBits / 4 : kBlockBits, h % 3 == 0 ? h % 5 : 0};
}

constexpr uint64_t kMaxBlocks = 4096;

// Which blocks were simulated, how often, and on which threads.
struct Log {
    std::vector<std::atomic<int>> calls = std::vector<std::atomic<int>>(kMaxBlocks);
    std::atomic<int> simulators{0};
};

// Takes a block-dependent few microseconds, so that blocks finish out of
// order.
class ScriptedSimulator : public BlockSimulator {
public:
    ScriptedSimulator(Log& log, std::atomic<bool>* cancelAt20 = nullptr)
        : FLog(log), FCancelAt20(cancelAt20)
    {
        ++log.simulators;
    }
    BlockResult Simulate(uint64_t block) override
    {
        if (block >= kMaxBlocks)
            throw std::out_of_range("past the script");
        ++FLog.calls[block];
        if (FCancelAt20 && block == 20)
            FCancelAt20->store(true);
        std::this_thread::sleep_for(std::chrono::microseconds(Mix(block) % 40));
        return Scripted(block);
    }

private:
    Log& FLog;
    std::atomic<bool>* FCancelAt20;
};

SimulatorFactory MakeScripted(Log& log, std::atomic<bool>* cancelAt20 = nullptr)
{
    return [&log, cancelAt20] { return std::make_unique<ScriptedSimulator>(log, cancelAt20); };
}

// The block the rule stops at, by a plain running sum.
uint64_t StopBlock(const StopRule& rule)
{
    uint64_t bits = 0, errors = 0;
    for (uint64_t b = 0;; ++b) {
        bits += Scripted(b).bits;
        errors += Scripted(b).errors;
        if (errors >= rule.maxErrors || bits >= rule.maxBits)
            return b;
    }
}

TEST(MeasurePoint, StopsAtTheRuleAndCountsTheSameBlocksForAnyThreadCount)
{
    const StopRule rules[] = {
        {150, 1'000'000'000},   // the errors first
        {100'000, 50'000'000},  // the bits first, at a block that is not full
        {1, 1'000'000'000},     // the first block with an error
        {100, 1},               // block 0
    };
    for (const StopRule& rule : rules) {
        const uint64_t stop = StopBlock(rule);
        uint64_t bits = 0, errors = 0;
        for (uint64_t b = 0; b <= stop; ++b) {
            bits += Scripted(b).bits;
            errors += Scripted(b).errors;
        }
        for (const unsigned threads : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(testing::Message() << rule.maxErrors << " errors or " << rule.maxBits
                                            << " bits on " << threads << " threads");
            Log log;
            RunOptions options;
            options.threads = threads;
            const PointResult result = MeasurePoint(MakeScripted(log), rule, options);
            EXPECT_TRUE(result.finished);
            EXPECT_EQ(result.blocks, stop + 1);
            EXPECT_EQ(result.bits, bits);
            EXPECT_EQ(result.errors, errors);
            EXPECT_EQ(log.simulators.load(), int(threads));
            const uint64_t window = 4 * threads;
            for (uint64_t b = 0; b < kMaxBlocks; ++b) {
                const int calls = log.calls[b].load();
                if (b <= stop) {
                    ASSERT_EQ(calls, 1) << "block " << b;
                } else {
                    ASSERT_LE(calls, b <= stop + window ? 1 : 0) << "block " << b;
                }
            }
        }
    }
}

TEST(MeasurePoint, ACancelledPointIsNotFinishedAndKeepsItsFoldedBlocks)
{
    const StopRule endless{1'000'000, 1'000'000'000'000};
    for (const unsigned threads : {1u, 4u}) {
        Log log;
        std::atomic<bool> cancel{false};
        RunOptions options;
        options.threads = threads;
        options.cancel = &cancel;
        const PointResult result = MeasurePoint(MakeScripted(log, &cancel), endless, options);
        EXPECT_FALSE(result.finished);
        EXPECT_LE(result.blocks, 21 + 4 * threads) << "stopped at the next blocks";
        uint64_t bits = 0;
        for (uint64_t b = 0; b < result.blocks; ++b)
            bits += Scripted(b).bits;
        EXPECT_EQ(result.bits, bits);
    }

    Log log;
    std::atomic<bool> cancel{true};
    RunOptions options;
    options.cancel = &cancel;
    const PointResult before = MeasurePoint(MakeScripted(log), endless, options);
    EXPECT_FALSE(before.finished);
    EXPECT_EQ(before.blocks, 0u);
    EXPECT_EQ(before.bits, 0u);
}

TEST(MeasurePoint, RethrowsASimulatorsOrAFactorysFailure)
{
    Log log;
    RunOptions options;
    options.threads = 3;
    // The script ends before the rule does.
    EXPECT_THROW(MeasurePoint(MakeScripted(log), StopRule{1'000'000, 1'000'000'000'000}, options),
        std::out_of_range);
    const SimulatorFactory failing = []() -> std::unique_ptr<BlockSimulator> {
        throw std::runtime_error("no memory for the buffers");
    };
    EXPECT_THROW(MeasurePoint(failing, StopRule{}, options), std::runtime_error);
}

// A simulator of a fixed pace, so that a point lasts long enough to report.
class SlowSimulator : public BlockSimulator {
public:
    BlockResult Simulate(uint64_t) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {1000, 1};
    }
};

TEST(MeasurePoint, ReportsProgressFromTheCallingThread)
{
    RunOptions options;
    options.threads = 2;
    options.progressInterval = std::chrono::milliseconds(5);
    std::vector<Progress> reports;
    bool otherThread = false;
    const auto caller = std::this_thread::get_id();
    options.progress = [&](const Progress& p) {
        otherThread |= std::this_thread::get_id() != caller;
        reports.push_back(p);
    };
    // At least 60 ms: 120 blocks of 1 ms on two threads.
    const PointResult result = MeasurePoint(
        [] { return std::make_unique<SlowSimulator>(); }, StopRule{120, 1'000'000'000}, options);
    ASSERT_TRUE(result.finished);
    EXPECT_FALSE(otherThread);
    ASSERT_FALSE(reports.empty());
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].bits, 1000 * reports[i].blocks);
        EXPECT_EQ(reports[i].errors, reports[i].blocks);
        EXPECT_LE(reports[i].blocks, result.blocks);
        if (i > 0) {
            EXPECT_GE(reports[i].blocks, reports[i - 1].blocks);
        }
    }
}

// A dealer of a fixed list of blocks, as a process that gets its blocks
// from another would be.
class ListDealer : public BlockDealer {
public:
    explicit ListDealer(std::vector<uint64_t> blocks) : FBlocks(std::move(blocks)) {}
    std::optional<uint64_t> Take() override
    {
        std::lock_guard lock(FLock);
        if (FNext == FBlocks.size())
            return std::nullopt;
        return FBlocks[FNext++];
    }
    void Give(uint64_t block, BlockResult result) override
    {
        std::lock_guard lock(FLock);
        given.emplace_back(block, result);
    }
    void Abort() override {}

    std::vector<std::pair<uint64_t, BlockResult>> given;

private:
    std::mutex FLock;
    std::vector<uint64_t> FBlocks;
    size_t FNext = 0;
};

TEST(RunWorkers, SimulatesExactlyTheBlocksADealerHandsOut)
{
    const std::vector<uint64_t> blocks = {900, 5, 77, 6, 1234, 0, 3};
    Log log;
    ListDealer dealer(blocks);
    RunWorkers(MakeScripted(log), dealer, 3, std::chrono::milliseconds(1), nullptr);
    EXPECT_EQ(log.simulators.load(), 3);
    ASSERT_EQ(dealer.given.size(), blocks.size());
    for (const auto& [block, result] : dealer.given) {
        EXPECT_EQ(log.calls[block].load(), 1) << block;
        EXPECT_EQ(result.bits, Scripted(block).bits) << block;
        EXPECT_EQ(result.errors, Scripted(block).errors) << block;
    }
}

TEST(ProcessorCount, IsTheAffinityMasks)
{
    cpu_set_t saved;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof saved, &saved), 0);
    if (CPU_COUNT(&saved) < 2)
        GTEST_SKIP() << "needs two processors";
    EXPECT_EQ(ProcessorCount(), unsigned(CPU_COUNT(&saved)));
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, kept = 0; kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof two, &two), 0);
    EXPECT_EQ(ProcessorCount(), 2u);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof saved, &saved), 0);
}

TEST(MeasureSweep, DeliversEachFinishedPointInOrderAndStopsAtACancel)
{
    Log log;
    const std::vector<SweepPoint> points = {{MakeScripted(log), {50, 1'000'000'000}},
        {MakeScripted(log), {10, 1'000'000'000}}, {MakeScripted(log), {1000, 1'000'000}}};
    RunOptions options;
    options.threads = 3;
    std::vector<std::pair<size_t, PointResult>> delivered;
    const auto collect = [&](size_t i, const PointResult& r) { delivered.emplace_back(i, r); };
    EXPECT_EQ(MeasureSweep(points, options, collect), 3u);
    ASSERT_EQ(delivered.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(delivered[i].first, i);
        EXPECT_TRUE(delivered[i].second.finished);
        EXPECT_EQ(delivered[i].second.blocks, StopBlock(points[i].rule) + 1);
    }

    // The second point cancels itself at its block 20.
    std::atomic<bool> cancel{false};
    const std::vector<SweepPoint> cancelled = {{MakeScripted(log), {50, 1'000'000'000}},
        {MakeScripted(log, &cancel), {1'000'000, 1'000'000'000'000}},
        {MakeScripted(log), {50, 1'000'000'000}}};
    options.cancel = &cancel;
    delivered.clear();
    EXPECT_EQ(MeasureSweep(cancelled, options, collect), 1u);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, 0u);
}

}  // namespace
