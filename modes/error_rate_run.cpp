// error_rate_run.cpp - the points measured, written as they finish, and
// the quit signals.
#include "modes/error_rate_run.h"

#include "desktop/headless.h"
#include "desktop/quit_signals.h"
#include "instrument/measured_point.h"
#include "modes/error_rate_progress.h"
#include "modes/error_rate_report.h"
#include "modes/exit_status.h"

#include <atomic>
#include <exception>
#include <numeric>

namespace {

// The progress reports come every interval; each asks for the signals.
constexpr std::chrono::milliseconds kSignalLook{50};

ErrorRateReportSettings ReportSettings(const ErrorRateOptions& options)
{
    ErrorRateReportSettings settings{.output = options.output,
        .plot = options.plot,
        .title = ChannelCaption(
            {.lorentzian = options.lorentzian, .jitterPercent = options.jitterPercent}),
        .abscissa = options.bathtub ? ErrorRateAbscissa::Phase : ErrorRateAbscissa::SnrDb,
        .span = {}};
    // A bathtub always spans -0.5 to 0.5, and a sweep its first to its last SNR, which relies on
    // snrsDb being lowest first. The axis is thus fixed even if the run is stopped early. A single
    // SNR has no width, so its span stays empty.
    if (options.bathtub)
        settings.span = {{-kBathtubTenths / 10.0, kBathtubTenths / 10.0}};
    else if (options.snrsDb.size() > 1)
        settings.span = {{options.snrsDb.front(), options.snrsDb.back()}};
    return settings;
}

}  // namespace

std::vector<ExperimentPoint> PlannedPoints(const ErrorRateOptions& options)
{
    // Phases are in tenths of a bit period. An ordinary run has phase 0 alone; a bathtub has 2 * 5
    // + 1 = 11 of them, -5 to 5. Three targets over 11 SNRs at phase 0 give 33 points.
    std::vector<int> phases{0};
    if (options.bathtub) {
        phases.resize(2 * kBathtubTenths + 1);
        std::iota(phases.begin(), phases.end(), -kBathtubTenths);
    }
    return SweepExperimentPoints(
        {.lorentzian = options.lorentzian, .jitterPercent = options.jitterPercent}, options.targets,
        options.snrsDb, phases, options.seed);
}

int RunErrorRate(const ErrorRateOptions& options, std::ostream& err, bool errIsTerminal,
    const ErrorRateRunParts& parts)
{
    const std::string program = parts.programName;
    const auto failed = [&](const std::string& error) {
        err << program << ": " << error << '\n';
        return kExitFailure;
    };
    ErrorRateReport report(ReportSettings(options));
    std::string error;
    if (!report.Check(error))
        return failed(error);
    // Before the first output, so that a signal during the run is noted and looked at below,
    // leaving time to write the finished points and the plot.
    NoteQuitSignals();
    if (!report.Begin(error))
        return failed(error);
    const std::vector<ExperimentPoint> points = PlannedPoints(options);
    ErrorRateProgress progress(err, errIsTerminal, program, points.size());
    std::atomic<bool> cancel{false};
    std::string writeError;
    error_rate::RunOptions run;
    run.threads = options.threads;
    run.cancel = &cancel;
    run.progressInterval = kSignalLook;
    // Runs every 50 ms, far more often than the line is redrawn, so a quit signal is seen soon;
    // ErrorRateProgress limits its own updates.
    run.progress = [&](const error_rate::Progress& done) {
        if (QuitSignalNoted() != 0)
            cancel = true;
        progress.Measuring(done);
    };
    const error_rate::PointDone onPoint = [&](size_t i, const error_rate::PointResult& result) {
        progress.Clear();
        // After a failed write nothing more is added, so writeError keeps the first failure even
        // if another point finishes before the cancel takes hold.
        if (!writeError.empty())
            return;
        if (!report.Add(MeasuredPoint(points[i], result.bits, result.errors), writeError))
            cancel = true;
    };
    try {
        if (parts.measure)
            parts.measure(points, options.rule, run, onPoint);
        else
            MeasureExperimentPoints(points, options.rule, run, onPoint, parts.makeFactory);
    } catch (const std::exception& e) {
        progress.Clear();
        return failed(std::string("the experiment failed: ") + e.what());
    }
    progress.Clear();
    // A failed write also ends the measuring through cancel, so it is asked about first and wins
    // over a quit signal: the status is then 1.
    if (!writeError.empty())
        return failed(writeError);
    if (!report.Finish(error))
        return failed(error);
    // Looked at only after Finish, so an interrupted run still gets its plot. The folder is
    // removed on both ways out; a caller that ends by the signal itself gets -2 for SIGINT.
    if (const int signal = QuitSignalNoted(); signal != 0) {
        RemovePrivateRuntimeFolder();
        if (!parts.endBySignal)
            return -signal;
        EndBySignal(signal);
    }
    return kExitSuccess;
}
