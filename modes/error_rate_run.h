// error_rate_run.h - --error-rate: an error-rate run without a window.
//
// The points the options ask for (PlannedPoints: each target in the
// table's order, each its curve; within it each SNR, or for a bathtub each
// sampling phase from -0.5 to 0.5 bit periods) are measured one after
// another on every worker (instrument/experiment_sweep.h), and each is
// written as it finishes (error_rate_report.h: a CSV line to standard
// output at once, or the file replaced with every line so far), the plot
// at the end. On a terminal a progress line shows on standard error
// (error_rate_progress.h), wiped before each CSV line and at the end.
//
// SIGINT, SIGTERM or SIGHUP stop the run at the next block: the point being
// measured is dropped, the finished points stay written (the CSV has them
// already, and the plot is drawn of them), and then the process ends by
// that signal, as --render does (a shell sees 130 for SIGINT).
//
// Exit status: 0 when every point is measured and written; 1 with one line
// on err when an output cannot be written (refused before the work when it
// never could be: a missing folder, a named pipe, a closed standard
// output) or the experiment fails.
//
// A program that measures elsewhere (over processes) hands in its own
// measure; the points, the CSV, the plot, the progress and the signals are
// then this run's, byte for byte.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "error_rate/experiment.h"
#include "error_rate/sweep.h"
#include "instrument/experiment_sweep.h"
#include "modes/error_rate_options.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// The points in the order they are measured and written.
std::vector<ExperimentPoint> PlannedPoints(const ErrorRateOptions& options);

// Measures points in turn, as MeasureExperimentPoints (experiment_sweep.h)
// does: onPoint on the calling thread as each finishes, progress reports
// carrying the point's index, the run's cancel flag read at every block;
// returns the points finished. run.progress is where the run looks for the
// quit signals and raises the cancel flag, so a measure of its own calls it
// at run.progressInterval from the calling thread, as the engine does.
using ErrorRateMeasure = std::function<size_t(std::span<const ExperimentPoint> points,
    const error_rate::StopRule& rule, const error_rate::RunOptions& run,
    const error_rate::PointDone& onPoint)>;

struct ErrorRateRunParts {
    const char* programName = "eyediagram";  // the messages' and the progress line's
    ErrorRateMeasure measure;                // empty: this machine's workers
    SimulatorFactoryMaker makeFactory;       // for those; empty: the channel experiment's
    // Whether a quit signal ends the process at once, once the finished
    // points are written (true), or RunErrorRate returns minus the signal,
    // for a program that has more to end first (MPI) and then ends by it.
    bool endBySignal = true;
};

// errIsTerminal: whether err shows on a terminal, where the progress goes.
int RunErrorRate(const ErrorRateOptions& options, std::ostream& err, bool errIsTerminal,
    const ErrorRateRunParts& parts = {});
