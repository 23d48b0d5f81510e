// error_rate_progress.h - ErrorRateProgress: the progress line of an
// error-rate run on a terminal.
//
// One line on standard error, updated in place at most every 200 ms, after
// a quiet first half second (a run that is soon done shows nothing):
//
//   eyediagram: point 3 of 33: 4200000 bits, 57 errors
//
// the point being measured and its fold so far (error_rate/experiment.h's
// Progress). A point's cost is not known before it is measured (the points
// of a curve differ a thousandfold), so the line gives what is done rather
// than a time left. Clear wipes it, before a CSV line goes to the same
// terminal and at the end; the next Measuring draws it again.
//
// Measuring is called from the thread that measures (the progress callback
// of error_rate::RunOptions); the clock is steady_clock's, or another
// function for a test to drive. Plain C++, no Qt.
#pragma once

#include "error_rate/experiment.h"

#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

class ErrorRateProgress {
public:
    using Clock = std::chrono::steady_clock;
    using ClockReading = Clock::time_point (*)();

    ErrorRateProgress(std::ostream& err, bool shown, std::string programName, size_t points,
        ClockReading now = Clock::now)
        : FErr(err), FEnabled(shown), FProgram(std::move(programName)), FPoints(points), FNow(now),
          FStart(now())
    {
    }
    ~ErrorRateProgress() { Clear(); }
    ErrorRateProgress(const ErrorRateProgress&) = delete;
    ErrorRateProgress& operator=(const ErrorRateProgress&) = delete;

    void Measuring(const error_rate::Progress& progress)
    {
        if (!FEnabled)
            return;
        const Clock::time_point now = FNow();
        if (now - FStart < kQuietStart || (FShowing && now - FLastShown < kBetweenUpdates))
            return;
        char line[160];
        std::snprintf(line, sizeof line,
            "\r%s: point %zu of %zu: %" PRIu64 " bits, %" PRIu64 " errors\x1b[K", FProgram.c_str(),
            progress.point + 1, FPoints, progress.bits, progress.errors);
        FErr << line << std::flush;
        FShowing = true;
        FLastShown = now;
    }

    void Clear()
    {
        if (FShowing)
            FErr << "\r\x1b[K" << std::flush;
        FShowing = false;
    }

private:
    static constexpr auto kQuietStart = std::chrono::milliseconds(500);
    static constexpr auto kBetweenUpdates = std::chrono::milliseconds(200);

    std::ostream& FErr;
    const bool FEnabled;
    const std::string FProgram;
    const size_t FPoints;
    const ClockReading FNow;
    const Clock::time_point FStart;
    Clock::time_point FLastShown{};
    bool FShowing = false;
};
