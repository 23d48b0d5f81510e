// plain_acs.h - the references the detector's and the experiment's speed
// are measured against: the add-compare-select of a trellis as a textbook
// writes it. Float metrics, loops over the states, the two candidates of
// each state added, compared and the winner kept with its decision bit, the
// metrics brought back to the best one after every step; no traceback at
// all, which flatters it. PlainAcs chooses with an if, as the textbook does
// (the compiler keeps it a branch); BranchlessAcs is the same loop written
// with a select.
#pragma once

#include "detection/trellis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

template <bool kBranchless> class PlainAcsOf {
public:
    // For runs of up to `samples` samples.
    PlainAcsOf(const Trellis& trellis, std::size_t samples)
        : FTrellis(trellis), FMetrics(std::size_t(trellis.States())),
          FNext(std::size_t(trellis.States())), FDecisions(samples)
    {
    }

    void Run(std::span<const float> samples)
    {
        const int states = FTrellis.States();
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const float y = samples[n];
            float best = std::numeric_limits<float>::max();
            uint32_t decision = 0;
            for (int s = 0; s < states; ++s) {
                const float d0 = y - FTrellis.Output(s, 0), d1 = y - FTrellis.Output(s, 1);
                const float m0 = FMetrics[std::size_t(FTrellis.Predecessor(s, 0))] + d0 * d0;
                const float m1 = FMetrics[std::size_t(FTrellis.Predecessor(s, 1))] + d1 * d1;
                if constexpr (kBranchless) {
                    const bool oneWins = m1 < m0;
                    FNext[std::size_t(s)] = oneWins ? m1 : m0;
                    decision |= uint32_t{oneWins} << s;
                } else {
                    if (m1 < m0) {
                        FNext[std::size_t(s)] = m1;
                        decision |= 1u << s;
                    } else {
                        FNext[std::size_t(s)] = m0;
                    }
                }
                best = std::min(best, FNext[std::size_t(s)]);
            }
            for (int s = 0; s < states; ++s)
                FMetrics[std::size_t(s)] = FNext[std::size_t(s)] - best;
            FDecisions[n] = static_cast<uint16_t>(decision);
        }
        benchmark::DoNotOptimize(FDecisions.data());
    }

private:
    Trellis FTrellis;
    std::vector<float> FMetrics, FNext;
    std::vector<uint16_t> FDecisions;
};

using PlainAcs = PlainAcsOf<false>;
using BranchlessAcs = PlainAcsOf<true>;
