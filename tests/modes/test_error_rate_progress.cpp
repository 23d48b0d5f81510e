// The progress line of an error-rate run, on a clock the test drives: quiet
// for the first half second, at most one update every 200 ms, the point and
// its fold so far, wiped by Clear and at the end.
#include "modes/error_rate_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Clock = ErrorRateProgress::Clock;
// Checks the progress line byte by byte against a clock that moves only when a test sets it. At
// places gNow a number of milliseconds after kStart, and the progress object reads it through
// TestClock, so no test sleeps. The clock is shared between tests, so each resets it before
// building its object.
const Clock::time_point kStart = Clock::time_point(std::chrono::hours(5));
Clock::time_point gNow = kStart;

Clock::time_point TestClock()
{
    return gNow;
}

void At(long milliseconds)
{
    gNow = kStart + std::chrono::milliseconds(milliseconds);
}

TEST(ErrorRateProgress, ShowsThePointAndItsCountsAfterAQuietStartAtMostEvery200Ms)
{
    gNow = kStart;
    std::ostringstream err;
    {
        ErrorRateProgress progress(err, true, "eyediagram-mpi", 33, TestClock);
        At(400);
        progress.Measuring({.point = 0, .blocks = 1, .bits = 65536, .errors = 3});
        EXPECT_EQ(err.str(), "") << "quiet for half a second";
        At(600);
        progress.Measuring({.point = 2, .blocks = 64, .bits = 4194304, .errors = 57});
        // Points are counted from 0 in the data and from 1 on screen: index 2 reads as point 3.
        EXPECT_EQ(err.str(), "\reyediagram-mpi: point 3 of 33: 4194304 bits, 57 errors\x1b[K");
        At(700);
        progress.Measuring({.point = 2, .blocks = 65, .bits = 4259840, .errors = 58});
        EXPECT_EQ(err.str().find("4259840"), std::string::npos) << "not within 200 ms";
        // Exactly 200 ms after the update at 600, which is already long enough; 700 was not.
        At(800);
        progress.Measuring({.point = 3, .blocks = 1, .bits = 65536, .errors = 0});
        EXPECT_TRUE(
            err.str().ends_with("\reyediagram-mpi: point 4 of 33: 65536 bits, 0 errors\x1b[K"))
            << err.str();
        err.str("");
        progress.Clear();
        EXPECT_EQ(err.str(), "\r\x1b[K");
        progress.Clear();
        EXPECT_EQ(err.str(), "\r\x1b[K") << "once";
        // 300 ms after the last update, so a line is drawn again and the closing scope has
        // something to wipe.
        At(1100);
        progress.Measuring({.point = 4, .blocks = 1, .bits = 65536, .errors = 1});
    }
    EXPECT_TRUE(err.str().ends_with("1 errors\x1b[K\r\x1b[K")) << "wiped at the end";
}

TEST(ErrorRateProgress, NotOnATerminalItWritesNothing)
{
    gNow = kStart;
    std::ostringstream err;
    {
        ErrorRateProgress progress(err, false, "eyediagram", 1, TestClock);
        At(5000);
        progress.Measuring({.point = 0, .blocks = 1, .bits = 65536, .errors = 3});
    }
    EXPECT_EQ(err.str(), "");
}

}  // namespace
