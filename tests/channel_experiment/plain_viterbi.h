// plain_viterbi.h - a textbook Viterbi detector for the channel tests: the
// whole trellis kept, traced back once from the end.
//
// The target g_0 .. g_m in NRZ form; a state is the last m bits (the newest
// in bit 0, 1 for a = +1). The branch metric is the detector's own integer
// distance (branch_metric.h) to the branch's value, the target's sum in
// double from g_0 rounded to float; path metrics in int64, never reduced.
// A tie goes to the predecessor whose oldest bit is 0, the traceback starts
// from the first of the best states.
#pragma once

#include "detection/branch_metric.h"

#include <cstdint>
#include <span>
#include <vector>

inline std::vector<uint8_t> PlainViterbi(std::span<const double> g, std::span<const float> samples)
{
    const int m = static_cast<int>(g.size()) - 1, states = 1 << m;
    auto level = [](int bit) { return bit ? 1.0 : -1.0; };
    // value[s][d]: the branch into s from its predecessor with oldest bit d.
    std::vector<float> value(static_cast<size_t>(2 * states));
    for (int s = 0; s < states; ++s)
        for (int d = 0; d < 2; ++d) {
            double sum = 0;
            for (int i = 0; i <= m; ++i)
                sum += g[static_cast<size_t>(i)] * level(i < m ? (s >> i) & 1 : d);
            value[static_cast<size_t>(2 * s + d)] = static_cast<float>(sum);
        }
    std::vector<int64_t> metric(static_cast<size_t>(states)), next(metric.size());
    std::vector<uint8_t> choice(samples.size() * static_cast<size_t>(states));
    for (size_t n = 0; n < samples.size(); ++n) {
        for (int s = 0; s < states; ++s) {
            int64_t candidate[2];
            for (int d = 0; d < 2; ++d) {
                const int from = (s >> 1) | (d << (m - 1));
                candidate[d] = metric[static_cast<size_t>(from)]
                    + BranchMetric(samples[n] * kSampleScale,
                        value[static_cast<size_t>(2 * s + d)] * kSampleScale);
            }
            const int d = candidate[1] < candidate[0] ? 1 : 0;
            next[static_cast<size_t>(s)] = candidate[d];
            choice[n * static_cast<size_t>(states) + static_cast<size_t>(s)]
                = static_cast<uint8_t>(d);
        }
        metric.swap(next);
    }
    int state = 0;
    for (int s = 1; s < states; ++s)
        if (metric[static_cast<size_t>(s)] < metric[static_cast<size_t>(state)])
            state = s;
    std::vector<uint8_t> bits(samples.size());
    for (size_t n = samples.size(); n-- > 0;) {
        bits[n] = static_cast<uint8_t>(state & 1);
        const int d = choice[n * static_cast<size_t>(states) + static_cast<size_t>(state)];
        state = (state >> 1) | (d << (m - 1));
    }
    return bits;
}
