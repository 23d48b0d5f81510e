// A point of the experiment as the plots and the CSV show it: its settings,
// its counts and its interval, and its channel's caption.
#include "instrument/measured_point.h"

#include "error_rate/clopper_pearson.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MeasuredPoint, CarriesTheSettingsTheCountsAndTheInterval)
{
    ExperimentPoint point;
    // The initializers must follow the declaration order of the fields, and a field left out keeps
    // its default, as in the captions test below.
    point.channel = {.target = PartialResponseTarget::Epr4,
        .lorentzian = LorentzianSettings{2.5, 31},
        .jitterPercent = 5};
    point.snrDb = 12.5;
    point.phaseTenths = -3;
    const ErrorRatePoint shown = MeasuredPoint(point, 2'000'000, 150);
    EXPECT_EQ(shown.target, PartialResponseTarget::Epr4);
    EXPECT_EQ(shown.channel, ErrorRateChannel::Lorentzian);
    EXPECT_EQ(shown.density, 2.5);
    EXPECT_EQ(shown.taps, 31);
    EXPECT_EQ(shown.jitterPct, 5);
    EXPECT_EQ(shown.snrDb, 12.5);
    // The phase is stored in tenths, so -3 is shown as -0.3. The exact comparison asks for the
    // double nearest to that text: -3 * 0.1 gives -0.30000000000000004 and would fail.
    EXPECT_EQ(shown.phase, std::strtod("-0.3", nullptr));
    EXPECT_EQ(shown.bits, 2'000'000u);
    EXPECT_EQ(shown.errors, 150u);
    // 150 errors in 2,000,000 bits are 7.5e-5.
    EXPECT_EQ(shown.ber, 7.5e-5);
    const error_rate::RateInterval interval = error_rate::ClopperPearson(150, 2'000'000);
    EXPECT_EQ(shown.berLow, interval.low);
    EXPECT_EQ(shown.berHigh, interval.high);

    // A default point has no Lorentzian settings, so it is the ideal channel with density and taps
    // at 0.
    const ErrorRatePoint ideal = MeasuredPoint(ExperimentPoint{}, 65536, 0);
    EXPECT_EQ(ideal.channel, ErrorRateChannel::Ideal);
    EXPECT_EQ(ideal.density, 0);
    EXPECT_EQ(ideal.taps, 0);
    EXPECT_EQ(ideal.ber, 0);
    EXPECT_GT(ideal.berHigh, 0) << "no errors still bound the rate";
}

TEST(MeasuredPoint, TheCaptionNamesTheChannel)
{
    EXPECT_EQ(ChannelCaption({}), "Ideal channel");
    EXPECT_EQ(ChannelCaption({.lorentzian = LorentzianSettings{2.5, 21}}),
        "Lorentzian channel, PW50/T = 2.5, 21 taps");
    // Jitter is added to the caption when it is not zero, with its fraction kept: 2.5, not 3.
    EXPECT_EQ(ChannelCaption({.lorentzian = std::nullopt, .jitterPercent = 2.5}),
        "Ideal channel, jitter 2.5 %");
}

}  // namespace
