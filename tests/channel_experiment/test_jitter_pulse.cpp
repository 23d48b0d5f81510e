// A moved transition's change: the pulse at the moved time less the pulse
// where it stood, nothing without a move, and a reach beyond which the
// changes of moves of one standard deviation carry less energy than the
// budget (summed here over a span eight times wider than examined).
#include "channel_experiment/instant_response.h"
#include "channel_experiment/jitter_pulse.h"
#include "main_window/simulation/channel_model.h"
#include "signal_models/lorentzian_channel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(JitterPulse, ChangeIsThePulseMovedLessThePulseInPlace)
{
    const struct {
        PartialResponseTarget target;
        double density;
        int phaseTenths;
        double sigma;
    } cases[]
        = {{PartialResponseTarget::Pr4, 0, 0, 0.15}, {PartialResponseTarget::E2pr4, 0, 4, 0.05},
            {PartialResponseTarget::Epr4, 2, -2, 0.1}, {PartialResponseTarget::E2pr4, 5, 0, 0.15}};
    for (const auto& c : cases) {
        ExperimentChannel channel;
        channel.target = c.target;
        const std::span<const double> g = Target(c.target).transition;
        std::optional<EqualiserDesign> design;
        if (c.density > 0) {
            channel.lorentzian = LorentzianSettings{c.density, kDefaultEqualiserTaps};
            design = DesignEqualiser(g, c.density, kDefaultEqualiserTaps, 0);
        }
        const JitterPulse pulse(channel, design ? &*design : nullptr, c.phaseTenths, c.sigma);
        auto at = [&](int n, double shift) {
            const double t = static_cast<double>(10 * n + c.phaseTenths) / 10.0 - shift;
            return c.density > 0 ? LorentzianPulse(t - TransitionCentre(g), c.density)
                                 : double(TargetResponse(g, -t));
        };
        for (int n = -pulse.Reach(); n <= pulse.Reach(); ++n) {
            EXPECT_EQ(pulse.Change(n, 0.0), 0.0);
            EXPECT_NEAR(pulse.Change(n, 0.3), at(n, 0.3) - at(n, 0), 1e-15);
        }
        double gain = 1;  // (sum |w_j|)^2 through the equaliser
        if (design) {
            double sum = 0;
            for (const double w : design->Weights())
                sum += std::fabs(w);
            gain = sum * sum;
        }
        double cut = 0;
        for (int n = pulse.Reach() + 1; n <= 8 * kExaminedReach; ++n)
            for (const int side : {n, -n}) {
                const double change = at(side, c.sigma) - at(side, 0);
                cut += 0.5 * gain * change * change;
            }
        EXPECT_LE(cut, kCutEnergy) << Target(c.target).caption << " " << c.density;
        EXPECT_LE(cut, pulse.CutEnergy() * (1 + 1e-6));
        EXPECT_LT(pulse.Reach(), kExaminedReach);
    }
}

}  // namespace
