// experiment.cpp - the dealer of one point on this machine.
//
// Taking a block is an atomic increment and a short lock, to check it
// against the fold's window; a worker a window ahead waits there for the
// fold to move. The worker holding the first missing block never waits, so
// the fold always moves on.
#include "error_rate/experiment.h"

#include "error_rate/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>

namespace error_rate {

namespace {

constexpr size_t kBlocksAheadPerThread = 4;

class LocalDealer : public BlockDealer {
public:
    LocalDealer(const StopRule& rule, size_t window, const std::atomic<bool>* cancel)
        : FCancel(cancel), FFold(rule, window)
    {
    }

    std::optional<uint64_t> Take() override
    {
        if (FCancel && FCancel->load(std::memory_order_relaxed)) {
            Abort();
            return std::nullopt;
        }
        const uint64_t block = FNextBlock.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock lock(FLock);
        FFoldMoved.wait(lock, [&] { return FStopped || FFold.MayStart(block); });
        if (FStopped)
            return std::nullopt;
        return block;
    }

    void Give(uint64_t block, BlockResult result) override
    {
        std::lock_guard lock(FLock);
        if (!FStopped && FFold.Add(block, result))
            FStopped = true;
        FFoldMoved.notify_all();
    }

    void Abort() override
    {
        std::lock_guard lock(FLock);
        FStopped = true;
        FFoldMoved.notify_all();
    }

    Progress Snapshot()
    {
        std::lock_guard lock(FLock);
        return {0, FFold.Folded(), FFold.Total().bits, FFold.Total().errors};
    }

    PointResult Result()
    {
        std::lock_guard lock(FLock);
        return {FFold.Folded(), FFold.Total().bits, FFold.Total().errors, FFold.Decided()};
    }

private:
    const std::atomic<bool>* FCancel;
    std::atomic<uint64_t> FNextBlock{0};
    std::mutex FLock;  // guards what follows
    std::condition_variable FFoldMoved;
    OrderedAccumulator FFold;
    bool FStopped = false;  // decided, cancelled or failed
};

}  // namespace

unsigned ProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

PointResult MeasurePoint(
    const SimulatorFactory& factory, const StopRule& rule, const RunOptions& options)
{
    const unsigned threads = options.threads > 0 ? options.threads : ProcessorCount();
    const size_t window
        = options.blocksAhead > 0 ? options.blocksAhead : kBlocksAheadPerThread * threads;
    LocalDealer dealer(rule, window, options.cancel);
    RunWorkers(factory, dealer, threads, options.progressInterval, [&] {
        if (options.progress)
            options.progress(dealer.Snapshot());
    });
    return dealer.Result();
}

}  // namespace error_rate
