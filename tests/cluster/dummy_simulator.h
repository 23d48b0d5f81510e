// dummy_simulator.h - a stand-in channel for the cluster tests: each
// block's bits and errors scripted from a hash of the point's seed and the
// block's index, and a block-dependent amount of real work (one to four
// times a base), so that blocks finish out of order and cost the processor
// what a block of the real experiment would, scaled.
//
// The scenarios are the points the tests measure, shared by the MPI
// program (cluster_dummy_run) and the suites that check it against the
// threaded experiment in one process:
//   point    one point of about 2,000 blocks
//   sweep    points of 1 to some 10,000 blocks, stopped by the errors, by the
//            bits in a half block, by the first block
//   endless  two quick points, then points no rule ends: a run only a quit
//            signal or a lost process stops
//   failing  point 1's block 37 throws
//   bench    points of some 60, 600 and 2,600 blocks, stopped by their bits,
//            for the benchmark (bench/bench_cluster.cpp)
// Results are printed one line a point: "point,blocks,bits,errors,finished".
#pragma once

#include "error_rate/block_simulator.h"
#include "error_rate/experiment.h"
#include "error_rate/sweep.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dummy {

using error_rate::BlockResult;
using error_rate::kBlockBits;

inline uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

struct Point {
    uint64_t seed = 1;
    uint64_t errorsPerMille = 0;  // blocks with errors (1 to 3 of them), per thousand
    error_rate::StopRule rule;
    uint64_t failAt = std::numeric_limits<uint64_t>::max();  // a block that throws
};

class Simulator : public error_rate::BlockSimulator {
public:
    // work: rounds of the hash a block, times one to four.
    Simulator(const Point& point, uint64_t work) : FPoint(point), FWork(work) {}

    BlockResult Simulate(uint64_t block) override
    {
        if (block == FPoint.failAt)
            throw std::runtime_error("block " + std::to_string(block) + " failed");
        const uint64_t h = Mix(Mix(FPoint.seed) ^ block);
        uint64_t chain = h;
        for (uint64_t i = 0, n = FWork * (1 + (h >> 62)); i < n; ++i)
            chain = Mix(chain);
        FSink = chain;
        const uint64_t bits = (h >> 8) % 7 == 3 ? kBlockBits / 2 : kBlockBits;
        const uint64_t errors = (h >> 16) % 1000 < FPoint.errorsPerMille ? 1 + (h >> 32) % 3 : 0;
        return {bits, errors};
    }

private:
    Point FPoint;
    uint64_t FWork;
    volatile uint64_t FSink = 0;
};

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// The points of a scenario, or none for a name that is not one.
inline std::vector<Point> Scenario(std::string_view name)
{
    if (name == "point")
        return {{11, 50, {200, kNever}}};
    if (name == "sweep")
        return {
            {1, 990, {40, kNever}},                     // some 20 blocks
            {2, 500, {40, kNever}},                     // 40
            {3, 100, {40, kNever}},                     // 200
            {4, 20, {40, kNever}},                      // 1,000
            {5, 2, {40, kNever}},                       // 10,000
            {6, 2, {kNever, 300 * kBlockBits + 1000}},  // the bits, some 330 blocks
            {7, 20, {1, kNever}},                       // the first block with an error
            {8, 1000, {1, kNever}},                     // block 0
        };
    if (name == "endless")
        return {{1, 990, {40, kNever}}, {2, 500, {40, kNever}}, {3, 1, {kNever, kNever}},
            {4, 1, {kNever, kNever}}};
    if (name == "bench")
        return {{1, 5, {kNever, 60 * kBlockBits}}, {2, 5, {kNever, 600 * kBlockBits}},
            {3, 5, {kNever, 2400 * kBlockBits}}};
    if (name == "failing")
        return {{1, 990, {40, kNever}}, {2, 20, {40, kNever}, 37}, {3, 20, {40, kNever}}};
    return {};
}

inline std::vector<error_rate::SweepPoint> SweepPoints(
    const std::vector<Point>& points, uint64_t work)
{
    std::vector<error_rate::SweepPoint> sweep;
    for (const Point& point : points)
        sweep.push_back(
            {[point, work] { return std::make_unique<Simulator>(point, work); }, point.rule});
    return sweep;
}

inline std::string Line(size_t point, const error_rate::PointResult& r)
{
    return std::to_string(point) + "," + std::to_string(r.blocks) + "," + std::to_string(r.bits)
        + "," + std::to_string(r.errors) + "," + (r.finished ? "1" : "0") + "\n";
}

}  // namespace dummy
