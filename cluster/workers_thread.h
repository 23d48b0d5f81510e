// workers_thread.h - a process's worker threads run beside its
// communication loop.
//
// RunWorkers (error_rate/worker_pool.h) holds its calling thread until the
// point's workers have ended; a process of a run must meanwhile keep
// talking to the others, from the one thread that calls MPI. So the
// workers run on a thread of their own, and the loop asks whether they
// have ended and how.
//
//     WorkersThread workers(factory, dealer, threads, [&] { WakeTheLoop(); });
//     while (!workers.Ended()) ... talk, wait ...
//     workers.Join();
//     if (workers.Failure()) ...  // what the factory or a simulator threw
//
// onEnd is called from the workers' thread once they have all ended. The
// destructor joins; abort the dealer first, or the workers may take long.
#pragma once

#include "error_rate/block_simulator.h"
#include "error_rate/worker_pool.h"

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace cluster {

class WorkersThread {
public:
    WorkersThread(const error_rate::SimulatorFactory& factory, error_rate::BlockDealer& dealer,
        unsigned threads, std::function<void()> onEnd);
    ~WorkersThread();
    WorkersThread(const WorkersThread&) = delete;
    WorkersThread& operator=(const WorkersThread&) = delete;

    bool Ended() const { return FEnded.load(std::memory_order_acquire); }
    // Once Ended: what stopped them, or null when the dealer had no more.
    std::exception_ptr Failure() const;
    void Join();

private:
    std::exception_ptr FFailure;
    std::atomic<bool> FEnded{false};
    std::thread FThread;
};

}  // namespace cluster
