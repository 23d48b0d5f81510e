// frame_rate.cpp - pacing the frame loop to a cap.
#include "instrument/frame_rate.h"

#include "platform/message_wait.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {
// About 11 days: the slowest cap kept as it is asked.
constexpr double kLongestPeriodNs = 1e15;
}  // namespace

void FramePacer::SetFrameRate(double framesPerSecond)
{
    assert(framesPerSecond >= 0 && std::isfinite(framesPerSecond));
    FFrameRate = framesPerSecond;
    FPeriod = std::chrono::nanoseconds(
        framesPerSecond > 0 ? std::llround(std::min(1e9 / framesPerSecond, kLongestPeriodNs)) : 0);
}

void FramePacer::WaitForNextFrame(bool (*stopRequested)())
{
    // Due now or a little before in the steady state. Further back: the loop
    // fell behind; ahead: a wait was cut short (a Stop, a slower rate).
    // Either way the count starts afresh.
    const Clock::time_point now = Clock::now();
    if (FNextFrameDue + FPeriod < now || FNextFrameDue > now)
        FNextFrameDue = now;
    FNextFrameDue += FPeriod;
    ProcessMessagesUntil(FNextFrameDue, stopRequested);
}
