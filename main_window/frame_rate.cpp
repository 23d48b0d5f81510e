// frame_rate.cpp - pacing the frame loop to a cap.
#include "main_window/frame_rate.h"

#include "main_window/main_form.h"
#include "platform/message_wait.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {
using Clock = std::chrono::steady_clock;
// About 11 days: the slowest cap kept as it is asked.
constexpr double kLongestPeriodNs = 1e15;

double gFrameRate = 0;
Clock::time_point gNextFrameDue;
}  // namespace

std::chrono::nanoseconds frame_rate_detail::gFramePeriod{0};

void SetFrameRate(double framesPerSecond)
{
    assert(framesPerSecond >= 0 && std::isfinite(framesPerSecond));
    gFrameRate = framesPerSecond;
    frame_rate_detail::gFramePeriod = std::chrono::nanoseconds(
        framesPerSecond > 0 ? std::llround(std::min(1e9 / framesPerSecond, kLongestPeriodNs)) : 0);
}

double FrameRate()
{
    return gFrameRate;
}

void frame_rate_detail::WaitForNextFrame()
{
    // Due now or a little before in the steady state. Further back: the loop
    // fell behind; ahead: a wait was cut short (a Stop, a slower rate).
    // Either way the count starts afresh.
    const Clock::time_point now = Clock::now();
    if (gNextFrameDue + gFramePeriod < now || gNextFrameDue > now)
        gNextFrameDue = now;
    gNextFrameDue += gFramePeriod;
    ProcessMessagesUntil(gNextFrameDue, [] { return StopFlag != 0; });
}
