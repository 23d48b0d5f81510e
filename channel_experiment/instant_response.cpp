// instant_response.cpp - the response at the instants and where it is cut.
#include "channel_experiment/instant_response.h"

#include "main_window/simulation/channel_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// One value for each n from -kExaminedReach to kExaminedReach, 2 * 1024 + 1 = 2049 in all, so n =
// 0 sits at index 1024.
constexpr size_t kWideLength = 2 * kExaminedReach + 1;
constexpr size_t kEdgeValues = 16;

double LargestMagnitude(std::span<const double> values)
{
    double largest = 0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    return largest;
}

std::vector<double> IdealWide(std::span<const double> coefficients, int phaseTenths)
{
    // T(t) at t = n + p for n = -reach - 1 .. reach, the transition response
    // at x = -t as TargetResponse takes it.
    std::vector<double> transition(kWideLength + 1);
    // Each wide[i] needs the transition at n and at n - 1, hence one entry more than wide has:
    // entry 0 is n = -1025, and wide[0], which is r[-1024], is half of entry 1 minus entry 0.
    for (size_t i = 0; i < transition.size(); ++i) {
        const int n = static_cast<int>(i) - kExaminedReach - 1;
        const double t = static_cast<double>(kSamplesPerBit * n + phaseTenths) / kSamplesPerBit;
        transition[i] = TargetResponse(coefficients, -t);
    }
    std::vector<double> wide(kWideLength);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = 0.5 * (transition[i + 1] - transition[i]);
    return wide;
}

}  // namespace

double EnergyBeyond(std::span<const double> wide)
{
    // The largest of several values stands for r[N], so that an outermost value near a zero
    // crossing can't make the bound too small. A span shorter than 16 is used whole at both ends.
    const size_t edge = std::min(kEdgeValues, wide.size());
    const double low = LargestMagnitude(wide.first(edge));
    const double high = LargestMagnitude(wide.last(edge));
    // The sum of (r[N] N / n)^2 over n > N stays below r[N]^2 N, with N = size / 2: for 2049
    // values and 1e-6 at both ends, 2e-12 * 1024, about 2e-9.
    return (low * low + high * high) * static_cast<double>(wide.size() / 2);
}

// Walks both ends inward, charging each dropped value's square to the budget. With wide {0.1, 1,
// 0.2}, budget 0.02 and beyond 0, the 0.1 goes (0.01 spent), then 0.04 more would not fit, so {1,
// 0.2} stays and first is wideFirst + 1.
InstantResponse CutResponse(
    std::span<const double> wide, int wideFirst, double budget, double beyond)
{
    assert(!wide.empty());
    // The energy past the ends is spent first; if it alone exceeds the budget, nothing is cut and
    // cutEnergy comes back above the budget.
    double cut = beyond;
    size_t begin = 0, end = wide.size();
    while (end - begin > 1) {
        const double low = wide[begin] * wide[begin];
        const double high = wide[end - 1] * wide[end - 1];
        const double smaller = std::min(low, high);
        if (cut + smaller > budget)
            break;
        cut += smaller;
        if (low <= high)
            ++begin;
        else
            --end;
    }
    InstantResponse response;
    response.first = wideFirst + static_cast<int>(begin);
    response.values.assign(wide.begin() + static_cast<std::ptrdiff_t>(begin),
        wide.begin() + static_cast<std::ptrdiff_t>(end));
    response.cutEnergy = cut;
    return response;
}

InstantResponse ChannelInstantResponse(
    const ExperimentChannel& channel, const EqualiserDesign* design, int phaseTenths)
{
    assert(phaseTenths >= -kSamplesPerBit / 2 && phaseTenths <= kSamplesPerBit / 2);
    const TargetInfo& target = Target(channel.target);
    // Nothing is cut here, so first and cutEnergy keep their defaults of 0.
    if (!channel.lorentzian && phaseTenths == 0) {
        InstantResponse exact;
        exact.values.assign(target.nrz.begin(), target.nrz.end());
        return exact;
    }
    std::vector<double> wide;
    if (channel.lorentzian) {
        assert(design != nullptr);
        wide.resize(kWideLength);
        EqualisedResponse(*design, phaseTenths, -kExaminedReach, wide);
    } else {
        wide = IdealWide(target.transition, phaseTenths);
    }
    return CutResponse(wide, -kExaminedReach, kCutEnergy, EnergyBeyond(wide));
}
