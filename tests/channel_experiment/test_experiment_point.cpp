// A point's signal power and noise: the target's mean square on the ideal
// channel, the read-back's on the Lorentzian one whatever the target; the
// noise P / 10^(SNR / 10), none at +infinity; the channel's CSV name.
#include "channel_experiment/experiment_point.h"
#include "signal_models/lorentzian_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ExperimentPoint, SignalPowerIsTheTargetsOrTheReadBacksMeanSquare)
{
    const double ideal[] = {0.5, 1.0, 2.5};  // sum of nrz^2, by hand
    for (const TargetInfo& target : Targets()) {
        ExperimentChannel channel;
        channel.target = target.target;
        EXPECT_DOUBLE_EQ(SignalPower(channel), ideal[static_cast<int>(target.target)]);
        EXPECT_EQ(ChannelName(channel), "ideal");
        channel.lorentzian = LorentzianSettings{2.5, 21};
        EXPECT_EQ(SignalPower(channel), NoisePower(2.5)) << target.caption;
        EXPECT_EQ(ChannelName(channel), "lorentzian");
    }
}

TEST(ExperimentPoint, NoiseVarianceFollowsTheSnr)
{
    ExperimentChannel channel;
    channel.target = PartialResponseTarget::Epr4;
    // 10^(-SNR / 10) as e^x, x = -SNR ln 10 / 10 rounded: the exp's 2 units
    // in the last place, and |x| of them from x's own rounding.
    for (const double snr : {-10.0, 0.0, 6.5, 20.0, 150.0}) {
        const double expected = std::pow(10.0, -snr / 10.0);
        const double ulps = 4 + std::fabs(snr) * std::log(10.0) / 10;
        EXPECT_NEAR(NoiseVariance(channel, snr), expected, ulps * 0x1p-52 * expected) << snr;
    }
    EXPECT_EQ(NoiseVariance(channel, std::numeric_limits<double>::infinity()), 0.0);
}

}  // namespace
