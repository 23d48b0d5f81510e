// The frame-rate cap chosen from the menu: the same frames, paced, and
// Stop still at once; nothing allocated in the capped loop.
#include "tests/support/loop_allocations.h"
#include "tests/support/picture_menu_fixture.h"

#include <algorithm>

namespace {

using namespace picture_menu_fixture;

// A capped loop draws what the loop draws without a cap (the same frames
// from the same random numbers), sleeps between frames, and still stops at
// once.
TEST_F(PictureMenu, TheFrameRateCapPacesTheSameFramesAndStopStillActsAtOnce)
{
    Choose({Qt::Key_F, Qt::Key_1});
    EXPECT_EQ(FInstrument.pacer.FrameRate(), 120);
    const std::vector<uint8_t> start = LayerBytes();
    const uint32_t before = RandomState;
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const long frames = Animate(400);
    const double wallTime = Seconds(CLOCK_MONOTONIC) - wall;
    const double cpuTime = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 120 * wallTime + 2) << "over " << wallTime << " s";
    EXPECT_LT(cpuTime, 0.5 * wallTime) << "the processor idles between frames";

    // The uncapped loop: each frame drawn, shown and faded.
    const std::vector<uint8_t> capped = LayerBytes();
    std::copy(start.begin(), start.end(), Layer());
    RandomState = before;
    SynthesizeWaveform();
    for (long f = 0; f < frames; ++f) {
        DrawEyeFrame(FForm->xmg->FRowTables[0]);
        FadeBuffer(FForm->xmg->FRowTables[0], kPictureHeight, kPictureWidth);
    }
    EXPECT_TRUE(LayerBytes() == capped);

    FInstrument.pacer.SetFrameRate(0.5);
    const double stopAt = Seconds(CLOCK_MONOTONIC);
    EXPECT_EQ(Animate(100), 1) << "one frame, then the wait for the next";
    EXPECT_LT(Seconds(CLOCK_MONOTONIC) - stopAt, 1.0) << "Stop did not wait out the 2 s frame";
    FInstrument.pacer.SetFrameRate(120);
    EXPECT_GE(Animate(300), 10) << "the next Run does not wait for the frame Stop cut short";
}

// Counted once the wait has what it needs (its timer, made at the first
// wait). The window is hidden, so that Qt has nothing to repaint, as in the
// uncapped loop's test.
TEST_F(PictureMenu, TheCappedLoopAllocatesNothing)
{
    FInstrument.pacer.SetFrameRate(240);
    const CountedLoop loop = CountLoopAllocations(*FForm, 12, 48);
    EXPECT_GE(loop.frames, 10) << "frames counted";
    EXPECT_EQ(loop.allocations, 0);
}

}  // namespace
