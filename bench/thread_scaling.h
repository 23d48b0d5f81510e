// thread_scaling.h - one point on one thread against the same work on N,
// in turn in each iteration, and the counters the scaling benchmarks report:
// the rates of both in Mbit/s and their efficiency, the N threads' rate over
// N times the one thread's (the goal is 0.75 at least).
//
//     MeasureThreadScaling(state, threads, 48, [&](unsigned n, uint64_t blocks) {
//         return PointSeconds(n, blocks);  // the time of a point of that many blocks
//     });
#pragma once

#include "error_rate/block_simulator.h"

#include <benchmark/benchmark.h>

#include <cstdint>

template <typename PointSeconds>
void MeasureThreadScaling(benchmark::State& state, unsigned threads, uint64_t blocksPerThread,
    PointSeconds&& pointSeconds)
{
    double one = 0, many = 0;
    for (auto _ : state) {
        const double t1 = pointSeconds(1u, blocksPerThread);
        const double tn = pointSeconds(threads, blocksPerThread * threads);
        one += t1;
        many += tn;
        state.SetIterationTime(t1 + tn);
    }
    const double bits
        = double(blocksPerThread * error_rate::kBlockBits) * double(state.iterations());
    const double oneRate = bits / one;
    const double manyRate = bits * threads / many;
    state.counters["one_thread_mbits"] = oneRate / 1e6;
    state.counters["n_threads_mbits"] = manyRate / 1e6;
    state.counters["efficiency"] = manyRate / (threads * oneRate);
}
