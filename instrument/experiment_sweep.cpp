// experiment_sweep.cpp - the points in the CSV's order, measured in turn.
#include "instrument/experiment_sweep.h"

#include "channel_experiment/channel_block_simulator.h"

// Lists the points of a sweep, target by target, and measures them one at a time.
// MeasureExperimentPoints hands MeasureSweep a sweep of a single point each time, so a point's
// simulator factory is made only when its turn comes. The index in the list is put into the
// progress and the results, as the caller knows the points by it.
std::vector<ExperimentPoint> SweepExperimentPoints(const ExperimentChannel& channel,
    std::span<const PartialResponseTarget> targets, std::span<const double> snrsDb,
    std::span<const int> phaseTenths, uint64_t seed)
{
    std::vector<ExperimentPoint> points;
    points.reserve(targets.size() * snrsDb.size() * phaseTenths.size());
    for (const PartialResponseTarget target : targets)
        for (const double snr : snrsDb)
            for (const int phase : phaseTenths) {
                ExperimentPoint point{
                    .channel = channel, .snrDb = snr, .phaseTenths = phase, .seed = seed};
                // Set after the copy of channel, whose own target it overrides.
                point.channel.target = target;
                points.push_back(point);
            }
    return points;
}

size_t MeasureExperimentPoints(std::span<const ExperimentPoint> points,
    const error_rate::StopRule& rule, const error_rate::RunOptions& run,
    const error_rate::PointDone& onPoint, const SimulatorFactoryMaker& makeFactory)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const error_rate::SweepPoint sweepPoint{
            makeFactory ? makeFactory(points[i]) : MakeSimulatorFactory(points[i]), rule};
        error_rate::RunOptions numbered = run;
        if (run.progress)
            numbered.progress = [&run, i](const error_rate::Progress& progress) {
                error_rate::Progress withIndex = progress;
                withIndex.point = i;
                run.progress(withIndex);
            };
        const size_t finished = error_rate::MeasureSweep(std::span(&sweepPoint, 1), numbered,
            [&](size_t, const error_rate::PointResult& result) {
                if (onPoint)
                    onPoint(i, result);
            });
        // Nothing finished means this point was cut short: the i points before it are done, and i
        // is returned as their count.
        if (finished == 0)
            return i;
    }
    return points.size();
}
