// workers_thread.cpp - RunWorkers on a thread, its failure kept.
#include "cluster/workers_thread.h"

#include <cassert>
#include <chrono>

namespace cluster {

WorkersThread::WorkersThread(const error_rate::SimulatorFactory& factory,
    error_rate::BlockDealer& dealer, unsigned threads, std::function<void()> onEnd)
    : FThread([this, &factory, &dealer, threads, onEnd = std::move(onEnd)] {
          try {
              // Nothing to do between the workers' blocks: the process's loop
              // runs on its own thread.
              error_rate::RunWorkers(factory, dealer, threads, std::chrono::seconds(1), {});
          } catch (...) {
              FFailure = std::current_exception();
          }
          FEnded.store(true, std::memory_order_release);
          if (onEnd)
              onEnd();
      })
{
}

WorkersThread::~WorkersThread()
{
    Join();
}

std::exception_ptr WorkersThread::Failure() const
{
    assert(Ended());
    return FFailure;
}

void WorkersThread::Join()
{
    if (FThread.joinable())
        FThread.join();
}

}  // namespace cluster
