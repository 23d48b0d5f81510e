// warm_batches.h - a routine and its reference timed in batches of their
// own, in turn, so that each runs in the cache state it leaves itself: a
// reference timed between two calls of the routine would evict the
// routine's data, or the other way round.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

struct BatchTimes {
    double routineNs = 0;
    double referenceNs = 0;
};

// For every iteration of the benchmark, runs each once untimed to warm up,
// then `batch` times timed; the iteration's time is the routine's batch.
// Returns the sums of both batches' times.
template <class Routine, class Reference>
BatchTimes RunWarmBatches(benchmark::State& state, int batch, Routine routine, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [batch](auto& run) {
        run();
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            run();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    BatchTimes sums;
    for (auto _ : state) {
        const double routineNs = timed(routine);
        sums.routineNs += routineNs;
        sums.referenceNs += timed(reference);
        state.SetIterationTime(routineNs * 1e-9);
    }
    return sums;
}
