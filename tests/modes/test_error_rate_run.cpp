// An error-rate run's points in the CSV's order, and a run that measures
// elsewhere: its points written as the run's own.
#include "modes/error_rate_run.h"

#include "instrument/measured_point.h"
#include "plots/error_rate_csv.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the plan of an error-rate run and then the run itself with its measuring replaced.
// PlannedPoints turns the options into a flat list of points, target by target, and the index
// arithmetic here spells out that order. The second part passes RunErrorRate a measure function
// that reports made-up counts through onPoint, then compares the CSV with points built from the
// same counts.
TEST(ErrorRateRun, PlansEachTargetsCurveInTurn)
{
    ErrorRateOptions options;
    options.targets = {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4};
    options.snrsDb = {6, 6.5, 7};
    options.lorentzian = LorentzianSettings{2.5, 31};
    options.jitterPercent = 2;
    options.seed = 9;
    const std::vector<ExperimentPoint> points = PlannedPoints(options);
    ASSERT_EQ(points.size(), 6u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].channel.target, options.targets[i / 3]);
        EXPECT_EQ(points[i].snrDb, options.snrsDb[i % 3]);
        EXPECT_EQ(points[i].phaseTenths, 0);
        EXPECT_EQ(points[i].seed, 9u);
        EXPECT_EQ(points[i].channel.lorentzian->density, 2.5);
        EXPECT_EQ(points[i].channel.lorentzian->taps, 31);
        EXPECT_EQ(points[i].channel.jitterPercent, 2);
    }
    options.snrsDb = {12};
    options.bathtub = true;
    const std::vector<ExperimentPoint> bathtub = PlannedPoints(options);
    // Two targets with eleven sampling phases each, from -5 to 5 tenths; index 13 is the second
    // target at 2 - 5 = -3.
    ASSERT_EQ(bathtub.size(), 22u);
    for (size_t i = 0; i < bathtub.size(); ++i) {
        EXPECT_EQ(bathtub[i].channel.target, options.targets[i / 11]);
        EXPECT_EQ(bathtub[i].phaseTenths, int(i % 11) - 5);
        EXPECT_EQ(bathtub[i].snrDb, 12);
    }
}

class ErrorRateRunElsewhere : public ScratchFolderTest {};

// What a cluster program hands in: every point "measured" at once, its
// counts from its index; the file holds them as the run writes its own.
TEST_F(ErrorRateRunElsewhere, ItsPointsAreWrittenAsTheRunsOwn)
{
    ErrorRateOptions options;
    options.targets = {PartialResponseTarget::E2pr4};
    options.snrsDb = {6, 8, 10, 12};
    options.output = Path("rates.csv");
    std::vector<ErrorRatePoint> expected;
    ErrorRateRunParts parts;
    parts.programName = "eyediagram-mpi";
    // The lambda fills expected by reference while the run is under way, so the list is complete
    // only after RunErrorRate returns.
    parts.measure = [&](std::span<const ExperimentPoint> points, const error_rate::StopRule& rule,
                        const error_rate::RunOptions& run, const error_rate::PointDone& onPoint) {
        // The options leave the stopping rule alone, so this is the default limit arriving
        // unchanged.
        EXPECT_EQ(rule.maxBits, 1'000'000'000u);
        EXPECT_NE(run.cancel, nullptr);
        for (size_t i = 0; i < points.size(); ++i) {
            // Counts differ from point to point, so swapped rows would show: index 1 has 131072
            // bits and 101 errors.
            const error_rate::PointResult result{
                .blocks = i + 1, .bits = 65536 * (i + 1), .errors = 100 + i, .finished = true};
            expected.push_back(MeasuredPoint(points[i], result.bits, result.errors));
            onPoint(i, result);
        }
        return points.size();
    };
    std::ostringstream err;
    EXPECT_EQ(RunErrorRate(options, err, false, parts), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Read(Path("rates.csv")), ErrorRateCsv(expected));

    options.output = Path("missing/rates.csv");
    // The same stream is used again; the prefix check below relies on the first run having written
    // nothing to it.
    EXPECT_EQ(RunErrorRate(options, err, false, parts), 1);
    EXPECT_EQ(err.str().rfind("eyediagram-mpi: cannot write '" + Path("missing/rates.csv"), 0), 0u)
        << err.str();
}

}  // namespace
