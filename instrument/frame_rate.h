// frame_rate.h - FramePacer: an optional cap on the animation's frame rate.
//
// With a cap the frame loop calls Pace after each frame's event processing:
// it goes on dispatching events, sleeping in between, until the next frame
// is due, so "&Stop" and a close still act at once and the processor idles
// between frames. Frames fall due at a steady period from the first capped
// frame on; a loop that has fallen behind (a modal dialog, a slow machine)
// starts a new count rather than racing to catch up, and so does one whose
// wait was cut short (a Stop, a slower rate before). The frames drawn and
// the random numbers drawn are those of the loop without a cap: only the
// time between frames differs.
//
// Without a cap (the default) Pace returns at once.
#pragma once

#include <chrono>

class FramePacer {
public:
    // Frames a second; 0 for as fast as possible.
    void SetFrameRate(double framesPerSecond);
    double FrameRate() const { return FFrameRate; }

    // stopRequested() is asked after every event dispatched while waiting;
    // true ends the wait at once.
    void Pace(bool (*stopRequested)())
    {
        if (FPeriod.count() != 0)
            WaitForNextFrame(stopRequested);
    }

private:
    using Clock = std::chrono::steady_clock;

    void WaitForNextFrame(bool (*stopRequested)());

    double FFrameRate = 0;
    std::chrono::nanoseconds FPeriod{0};  // 0: no cap
    Clock::time_point FNextFrameDue;
};
