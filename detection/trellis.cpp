// trellis.cpp - a target's branches and their noiseless samples.
#include "detection/trellis.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

// The NRZ value of bit i of a state (or of the bit that falls out).
double Nrz(int bits, int i)
{
    return ((bits >> i) & 1) ? 1.0 : -1.0;
}

}  // namespace

Trellis::Trellis(std::span<const double> nrzTarget)
    : FMemory(static_cast<int>(nrzTarget.size()) - 1)
{
    assert(nrzTarget.size() >= std::size_t{kMinTargetLength}
        && nrzTarget.size() <= std::size_t{kMaxTargetLength});
    assert(
        std::all_of(nrzTarget.begin(), nrzTarget.end(), [](double g) { return std::isfinite(g); }));
    for (int state = 0; state < States(); ++state)
        for (int oldestBit = 0; oldestBit < 2; ++oldestBit) {
            // Bit i of the state is a_(n-i); the bit that falls out is a_(n-m).
            double sum = 0;
            for (int i = 0; i < FMemory; ++i)
                sum += nrzTarget[std::size_t(i)] * Nrz(state, i);
            sum += nrzTarget[std::size_t(FMemory)] * (oldestBit ? 1.0 : -1.0);
            FOutput[std::size_t(state)][std::size_t(oldestBit)] = static_cast<float>(sum);
        }
}
