// frame_rate.h - an optional cap on the animation's frame rate.
//
// With a cap the frame loop calls PaceFrame after each frame's event
// processing: it goes on dispatching events, sleeping in between, until the
// next frame is due, so "&Stop" and a close still act at once and the
// processor idles between frames. Frames fall due at a steady period from
// the first capped frame on; a loop that has fallen behind (a modal dialog,
// a slow machine) starts a new count rather than racing to catch up, and so
// does one whose wait was cut short (a Stop, a slower rate before). The
// frames drawn and the random numbers drawn are those of the loop without
// a cap: only the time between frames differs.
//
// Without a cap (the default) PaceFrame does nothing.
#pragma once

#include <chrono>

// Frames a second; 0 for as fast as possible.
void SetFrameRate(double framesPerSecond);
double FrameRate();

namespace frame_rate_detail {
extern std::chrono::nanoseconds gFramePeriod;  // 0: no cap
void WaitForNextFrame();
}  // namespace frame_rate_detail

inline void PaceFrame()
{
    if (frame_rate_detail::gFramePeriod.count() != 0)
        frame_rate_detail::WaitForNextFrame();
}
