// The response at the instants: exact at phase 0 on the ideal channel;
// elsewhere the values of the response itself, cut so that the energy left
// out, summed over a span eight times wider than the one examined, stays
// within the budget, and no further.
#include "channel_experiment/instant_response.h"
#include "main_window/simulation/channel_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWideReach = 8 * kExaminedReach;

struct ResponseCase {
    PartialResponseTarget target;
    double density;  // 0: ideal
    int phaseTenths;
};

// r[n] from its definition, n = -kWideReach .. kWideReach.
std::vector<double> Definition(const ResponseCase& c, const EqualiserDesign* design)
{
    std::vector<double> r(2 * kWideReach + 1);
    if (design) {
        EqualisedResponse(*design, c.phaseTenths, -kWideReach, r);
        return r;
    }
    const std::span<const double> g = Target(c.target).transition;
    for (size_t i = 0; i < r.size(); ++i) {
        const double t
            = static_cast<double>(10 * (static_cast<int>(i) - kWideReach) + c.phaseTenths) / 10.0;
        r[i] = 0.5 * (double(TargetResponse(g, -t)) - double(TargetResponse(g, 1.0 - t)));
    }
    return r;
}

TEST(InstantResponse, IdealChannelAtTheInstantsIsTheTargetExactly)
{
    for (const TargetInfo& target : Targets()) {
        ExperimentChannel channel;
        channel.target = target.target;
        const InstantResponse r = ChannelInstantResponse(channel, nullptr, 0);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.values, std::vector<double>(target.nrz.begin(), target.nrz.end()));
        EXPECT_EQ(r.cutEnergy, 0);
    }
}

TEST(InstantResponse, CutLeavesOutNoMoreEnergyThanTheBudgetAndStopsThere)
{
    const ResponseCase cases[] = {{PartialResponseTarget::Pr4, 0, 5},
        {PartialResponseTarget::E2pr4, 0, -3}, {PartialResponseTarget::Pr4, 1, 0},
        {PartialResponseTarget::Epr4, 3, 2}, {PartialResponseTarget::E2pr4, 5, -5}};
    for (const ResponseCase& c : cases) {
        ExperimentChannel channel;
        channel.target = c.target;
        std::optional<EqualiserDesign> design;
        if (c.density > 0) {
            channel.lorentzian = LorentzianSettings{c.density, kDefaultEqualiserTaps};
            design = DesignEqualiser(Target(c.target).transition, c.density, kDefaultEqualiserTaps,
                NoisePower(c.density) / 100);
        }
        const InstantResponse r
            = ChannelInstantResponse(channel, design ? &*design : nullptr, c.phaseTenths);
        const std::vector<double> wide = Definition(c, design ? &*design : nullptr);
        double cut = 0, examined = 0;
        for (size_t i = 0; i < wide.size(); ++i) {
            const int n = static_cast<int>(i) - kWideReach;
            if (n >= r.first && n <= r.Last()) {
                EXPECT_EQ(r.values[size_t(n - r.first)], wide[i]) << "n " << n;
                continue;
            }
            cut += wide[i] * wide[i];
            if (std::abs(n) <= kExaminedReach)
                examined += wide[i] * wide[i];
        }
        // The whole cut within the budget, and the span examined counted in
        // the cut's own figure (beyond it TargetResponse's float rounding,
        // not the bound, sets the values: some 1e-8 at 5000 bits).
        EXPECT_LE(cut, kCutEnergy) << Target(c.target).caption << " " << c.density;
        EXPECT_LE(examined, r.cutEnergy * (1 + 1e-9));
        // One more value off either end would break the budget.
        const double low = r.values.front(), high = r.values.back();
        EXPECT_GT(r.cutEnergy + std::min(low * low, high * high), kCutEnergy);
    }
}

TEST(InstantResponse, CutTakesAFiniteResponsesZerosOnly)
{
    const double wide[] = {0, 0, 1, -2, 0.5, 0};
    const InstantResponse r = CutResponse(wide, -3, 0, 0);
    EXPECT_EQ(r.first, -1);
    EXPECT_EQ(r.values, (std::vector<double>{1, -2, 0.5}));
    EXPECT_EQ(r.cutEnergy, 0);
}

}  // namespace
