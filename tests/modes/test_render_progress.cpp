// The progress line of a long render, on a clock the test drives: quiet for
// a render that will soon be done, at most one update every 200 ms, and the
// time left in seconds, minutes and hours.
#include "modes/render_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const Clock::time_point kStart = Clock::time_point(std::chrono::hours(5));
Clock::time_point gNow = kStart;

Clock::time_point TestClock()
{
    return gNow;
}

// A look: the frame just done, and the clock then, in ms since the start.
struct Look {
    int frame;
    long milliseconds;
};

// Everything the progress of a render of that many frames writes, taking
// the looks in turn and ending as a render ends.
std::string Written(int frames, const std::vector<Look>& looks)
{
    gNow = kStart;
    std::ostringstream err;
    {
        RenderProgress progress(err, true, frames, TestClock);
        for (const Look& look : looks) {
            gNow = kStart + std::chrono::milliseconds(look.milliseconds);
            progress.FrameDone(look.frame);
        }
    }
    return err.str();
}

int Updates(const std::string& written)
{
    int updates = 0;
    for (size_t at = written.find("% done"); at != std::string::npos;
         at = written.find("% done", at + 1))
        ++updates;
    return updates;
}

// Half-way through, the time left is the time taken so far.
TEST(RenderProgress, TheTimeLeftReadsInSecondsMinutesAndHours)
{
    const std::pair<long, const char*> cases[] = {
        {42'000, ", 42 s left"},
        {59'400, ", 59 s left"},
        {59'600, ", 1 min 00 s left"},
        {125'000, ", 2 min 05 s left"},
        {3'599'000, ", 59 min 59 s left"},
        {3'725'000, ", 1 h 02 min left"},
        {7'199'000, ", 1 h 59 min left"},
    };
    for (const auto& [milliseconds, text] : cases) {
        const std::string written = Written(128, {{64, milliseconds}});
        EXPECT_NE(
            written.find(std::string("rendering  50% done") + text + "\x1b[K"), std::string::npos)
            << milliseconds << " ms: " << written;
    }
}

// Looks every 64 frames, 100 ms apart: the first after the quiet half
// second finds a sixth of the render left, 0.1 s, and nothing shows; a
// render a hundred times longer shows its line at that look.
TEST(RenderProgress, ARenderSoonDoneShowsNothing)
{
    std::vector<Look> looks;
    for (int k = 1; k <= 6; ++k)
        looks.push_back({64 * k, 100L * k});
    EXPECT_EQ(Written(64 * 6, looks), "");
    EXPECT_EQ(Updates(Written(64 * 600, looks)), 1) << "at 500 ms, and not again 100 ms later";
}

TEST(RenderProgress, TheLineIsUpdatedAtMostEvery200Milliseconds)
{
    const std::vector<Look> looks
        = {{64, 1000}, {128, 1100}, {192, 1199}, {256, 1200}, {320, 1250}, {384, 1450}};
    const std::string written = Written(64 * 1000, looks);
    EXPECT_EQ(Updates(written), 3) << written;
    EXPECT_EQ(written.substr(written.size() - 4), "\r\x1b[K") << "cleared at the end";
}

}  // namespace
