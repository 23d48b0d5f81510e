// worker_pool.cpp - the threads, their simulators and their failures.
#include "error_rate/worker_pool.h"

#include <cassert>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace error_rate {

namespace {

// Runs the workers' loop and lets the calling thread wait for their end. RunWorkers starts threads
// on Work, each taking and giving blocks through the dealer, and then sits in Wait until FRunning
// reaches 0. Every worker, started or not, must be counted off through Ended exactly once, or Wait
// would not return; the first exception is kept in FFailure for Wait to rethrow.
class Pool {
public:
    Pool(const SimulatorFactory& factory, BlockDealer& dealer, unsigned threads)
        : FFactory(factory), FDealer(dealer), FRunning(threads)
    {
    }

    void Work()
    {
        try {
            const std::unique_ptr<BlockSimulator> simulator = MakeSimulator();
            while (const std::optional<uint64_t> block = FDealer.Take())
                FDealer.Give(*block, simulator->Simulate(*block));
        } catch (...) {
            // Fail comes before Ended, so that Wait cannot see the last worker gone and return
            // before the failure is recorded.
            Fail(std::current_exception());
        }
        Ended(1);
    }

    // Workers that will not run: they count as ended, and the failure
    // stops the others.
    void NotStarted(unsigned workers, std::exception_ptr failure)
    {
        Fail(failure);
        Ended(workers);
    }

    void Wait(std::chrono::milliseconds interval, const std::function<void()>& onInterval)
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(FLock);
        Clock::time_point due = Clock::now() + interval;
        while (FRunning > 0) {
            if (FAllEnded.wait_until(lock, due) == std::cv_status::no_timeout)
                continue;
            due = Clock::now() + interval;
            if (FRunning > 0 && onInterval) {
                // The lock is released for the callback, so workers can end while it runs.
                lock.unlock();
                onInterval();
                lock.lock();
            }
        }
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

private:
    std::unique_ptr<BlockSimulator> MakeSimulator()
    {
        std::lock_guard lock(FFactoryLock);
        auto simulator = FFactory();
        assert(simulator);
        return simulator;
    }

    void Fail(std::exception_ptr failure)
    {
        {
            std::lock_guard lock(FLock);
            if (!FFailure)
                FFailure = failure;
        }
        // FLock is already released here, so dealer code does not run under it.
        FDealer.Abort();
    }

    void Ended(unsigned workers)
    {
        std::lock_guard lock(FLock);
        FRunning -= workers;
        if (FRunning == 0)
            FAllEnded.notify_all();
    }

    const SimulatorFactory& FFactory;
    BlockDealer& FDealer;
    std::mutex FFactoryLock;
    std::mutex FLock;  // guards what follows
    std::condition_variable FAllEnded;
    unsigned FRunning;
    std::exception_ptr FFailure;
};

}  // namespace

void RunWorkers(const SimulatorFactory& factory, BlockDealer& dealer, unsigned threads,
    std::chrono::milliseconds interval, const std::function<void()>& onInterval)
{
    assert(threads >= 1);
    // Declared before the threads, so that they are joined before the pool they use is destroyed.
    Pool pool(factory, dealer, threads);
    std::vector<std::jthread> workers;
    try {
        workers.reserve(threads);
        for (unsigned i = 0; i < threads; ++i)
            workers.emplace_back([&pool] { pool.Work(); });
    } catch (...) {
        // If the fifth of 8 starts throws, workers holds 4 and the other 4 are counted off here;
        // the running 4 still use the pool, so the exception is kept until they end.
        pool.NotStarted(threads - static_cast<unsigned>(workers.size()), std::current_exception());
    }
    pool.Wait(interval, onInterval);
}

}  // namespace error_rate
