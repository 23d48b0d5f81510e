// experiment_source.cpp - the window's sweep on a thread of its own.
#include "instrument/experiment_source.h"

#include "instrument/measured_point.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

// Measures a sweep for the window on one background thread. Start launches Measure, which lists
// the points, has them measured in turn and passes results and progress to the callbacks. FCancel
// links the threads: Stop raises it, the workers get it through run.cancel, and Measure reads it
// at the end to hold back onDone.
unsigned WindowThreads()
{
    return std::max(1u, error_rate::ProcessorCount() - 1);
}

ExperimentSource::ExperimentSource(ExperimentSourceSettings settings)
    : FSettings(std::move(settings))
{
}

ExperimentSource::~ExperimentSource()
{
    // A std::thread destroyed while joinable ends the program, so it is joined first.
    Stop();
}

void ExperimentSource::Start(
    const ErrorRateSweep& sweep, PointFinished onPoint, ProgressMade onProgress, SweepDone onDone)
{
    // The last measurement's thread, which has ended or been stopped.
    if (FThread.joinable())
        FThread.join();
    // Cleared only after the join, or the old thread could miss its cancellation.
    FCancel = false;
    FThread = std::thread(
        [this, sweep, onPoint = std::move(onPoint), onProgress = std::move(onProgress),
            onDone = std::move(onDone)] { Measure(sweep, onPoint, onProgress, onDone); });
}

void ExperimentSource::Stop()
{
    FCancel = true;
    if (FThread.joinable())
        FThread.join();
}

void ExperimentSource::Measure(const ErrorRateSweep& sweep, const PointFinished& onPoint,
    const ProgressMade& onProgress, const SweepDone& onDone)
{
    std::vector<PartialResponseTarget> targets;
    for (const TargetInfo& info : Targets())
        targets.push_back(info.target);
    const std::vector<double> snrs = SweepSnrsDb(sweep);
    const int phases[] = {0};
    const std::vector<ExperimentPoint> points
        = SweepExperimentPoints(FSettings.channel, targets, snrs, phases, FSettings.seed);
    const error_rate::StopRule rule = FSettings.rule;
    const double total = static_cast<double>(points.size());
    double shown = 0;  // the fraction last reported: it never falls
    const auto report = [&](double fraction) {
        if (fraction > shown && onProgress) {
            shown = fraction;
            onProgress(fraction);
        }
    };
    error_rate::RunOptions run;
    run.threads = FSettings.threads > 0 ? FSettings.threads : WindowThreads();
    run.cancel = &FCancel;
    run.progress = [&](const error_rate::Progress& progress) {
        // The rule ends a point at whichever limit comes first, so the larger share counts: 30 of
        // 100 errors and 5e8 of 1e9 bits give 0.5.
        const double share = std::max(static_cast<double>(progress.bits) / double(rule.maxBits),
            static_cast<double>(progress.errors) / double(rule.maxErrors));
        // With that share, index 2 of 10 points gives (2 + 0.5) / 10 = 0.25; the min keeps an
        // overshoot from counting into the next point.
        report((double(progress.point) + std::min(share, 1.0)) / total);
    };
    // An exception leaving a thread's function would end the program.
    try {
        MeasureExperimentPoints(
            points, rule, run,
            [&](size_t i, const error_rate::PointResult& result) {
                if (onPoint)
                    onPoint(MeasuredPoint(points[i], result.bits, result.errors));
                report(double(i + 1) / total);
            },
            FSettings.makeFactory);
    } catch (...) {
        // Nowhere to report it but the end of the measurement.
    }
    if (!FCancel && onDone)
        onDone();
}
