// render_progress.h - RenderProgress: the progress line of a long render.
//
// On a terminal, a render that takes more than about a second shows how far
// it is: one line on standard error, updated in place at most every 200 ms,
// with the per cent done and the time left, cleared at the end. It waits
// half a second before its first look, and that look decides: a render that
// will be done within half a second more shows nothing. The clock is asked
// only every 64 frames. The time left reads "42 s", "2 min 05 s" or
// "1 h 02 min".
//
// The clock is steady_clock's, or another function for a test to drive.
#pragma once

#include <chrono>
#include <cstdio>
#include <ostream>

using Clock = std::chrono::steady_clock;

class RenderProgress {
public:
    using ClockReading = Clock::time_point (*)();

    RenderProgress(std::ostream& err, bool shown, int frames, ClockReading now = Clock::now)
        : FErr(err), FEnabled(shown), FFrames(frames), FNow(now), FStart(now())
    {
    }
    ~RenderProgress() { Clear(); }
    RenderProgress(const RenderProgress&) = delete;
    RenderProgress& operator=(const RenderProgress&) = delete;

    void FrameDone(int frame)
    {
        if (!FEnabled || frame % kFramesBetweenLooks != 0)
            return;
        const Clock::time_point now = FNow();
        if (now - FStart < kQuietStart || (FShowing && now - FLastShown < kBetweenUpdates))
            return;
        const double done = static_cast<double>(frame) / FFrames;
        const double elapsed = std::chrono::duration<double>(now - FStart).count();
        const double left = elapsed / done - elapsed;
        // The first look decides: a render that will soon be done shows nothing.
        if (!FShowing && left < 0.5)
            return;
        char line[96];
        std::snprintf(line, sizeof line, "\reyediagram: rendering %3.0f%% done, %s left\x1b[K",
            100 * done, TimeLeft(left, FLeftText));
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
    static constexpr int kFramesBetweenLooks = 64;
    static constexpr auto kQuietStart = std::chrono::milliseconds(500);
    static constexpr auto kBetweenUpdates = std::chrono::milliseconds(200);

    static const char* TimeLeft(double seconds, char (&text)[32])
    {
        const long whole = static_cast<long>(seconds + 0.5);
        if (whole < 60)
            std::snprintf(text, sizeof text, "%ld s", whole);
        else if (whole < 3600)
            std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
        else
            std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
        return text;
    }

    std::ostream& FErr;
    const bool FEnabled;
    const int FFrames;
    const ClockReading FNow;
    const Clock::time_point FStart;
    Clock::time_point FLastShown{};
    bool FShowing = false;
    char FLeftText[32] = {};
};
