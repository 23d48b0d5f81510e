// The eye-opening window: the eyes of each new waveform, as measured.
#include "instrument/eye_opening_window.h"
#include "signal_models/eye_opening.h"
#include "tests/support/picture_menu_fixture.h"

#include <algorithm>

namespace {

using namespace picture_menu_fixture;

// The window opens before anything has run, so it is checked empty, then after a run without noise
// and after one at 6 dB.
TEST_F(PictureMenu, EyeOpeningListsTheEyesOfEachNewWaveform)
{
    Choose({Qt::Key_E});
    TEyeOpeningForm* window = FMenu->EyeOpeningWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Label1->Caption(), "No waveform yet: press Run.");

    // Reads FInstrument when called, not when defined, so one lambda gives the clean caption after
    // the first run and the noisy one after the second. The text names 6 dB outright and fits no
    // other ratio.
    const auto expected = [this] {
        std::string text = FInstrument.noise.WaveformSnrDb() ? "noise at 6 dB SNR" : "no noise";
        int k = 1;
        for (const EyeOpening& eye :
            MeasureEyes(FInstrument.noise.Unlimited(), FInstrument.noise.Noiseless(), 3))
            text.append(1, '\n').append(DescribeEye(k++, eye));
        return text + "\n\nheights in signal levels,\nwidths in bit periods";
    };
    Animate(30);
    EXPECT_EQ(window->Label1->Caption(), expected());
    EXPECT_NE(window->Label1->Caption().find("eye 6: height 1.000"), std::string::npos);
    const std::string clean = window->Label1->Caption();
    FInstrument.noise.snrDb = 6;
    Animate(30);
    EXPECT_EQ(window->Label1->Caption(), expected());
    EXPECT_NE(window->Label1->Caption(), clean);
}

// The SNR as it was asked, fractions too, and Escape puts the window away.
TEST_F(PictureMenu, EyeOpeningNamesAFractionalSnrAndClosesWithEscape)
{
    // The waveform is made before the window opens, so the caption has to describe the one already
    // there, not wait for the next.
    FInstrument.noise.snrDb = 7.25;
    Animate(30);
    Choose({Qt::Key_E});
    TEyeOpeningForm* window = FMenu->EyeOpeningWindow();
    ASSERT_NE(window, nullptr);
    // With a start position of 0, rfind can match only at the beginning, which makes this a test
    // of the caption's prefix.
    EXPECT_EQ(window->Label1->Caption().rfind("noise at 7.25 dB SNR\neye 1: height ", 0), 0u)
        << window->Label1->Caption();
    const Qt::WindowFlags flags = window->Widget()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->Widget()->minimumSize(), window->Widget()->maximumSize());

    window->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    QTest::keyClick(window->Widget(), Qt::Key_Escape);
    // Polled for up to two seconds with events processed, so the close need not be finished when
    // keyClick returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Visible(); }, 2000));
    EXPECT_TRUE(FForm->Visible()) << "only the eye-opening window goes";
}

// The target and jitter of the waveform shown, and its eyes: two for PR4,
// read from the waveform without jitter for their levels.
TEST_F(PictureMenu, EyeOpeningFollowsTheTargetAndTheJitterOfEachNewWaveform)
{
    Choose({Qt::Key_E});
    TEyeOpeningForm* window = FMenu->EyeOpeningWindow();
    ASSERT_NE(window, nullptr);
    FInstrument.target = PartialResponseTarget::Pr4;
    Animate(30);
    const std::string pr4 = window->Label1->Caption();
    EXPECT_EQ(pr4.rfind("PR4, no noise\neye 1: height 1.000", 0), 0u) << pr4;
    EXPECT_EQ(pr4.find("eye 3:"), std::string::npos) << pr4;
    EXPECT_NE(pr4.find("eye 2: height 1.000"), std::string::npos) << pr4;

    FInstrument.jitter.percent = 5;
    Animate(30);
    const std::string text = window->Label1->Caption();
    EXPECT_EQ(text.rfind("PR4, jitter 5 %, no noise\n", 0), 0u) << text;
    std::string expected = "PR4, jitter 5 %, no noise";
    int k = 1;
    // Noise is laid over the jittered waveform, so with jitter on Noiseless() already carries the
    // displaced levels, and the reference has to be the jitter's Clean(). The argument 1 goes with
    // PR4's two eyes, where the first test passes 3 for six.
    for (const EyeOpening& eye :
        MeasureEyes(FInstrument.noise.Unlimited(), FInstrument.jitter.Clean(), 1))
        expected.append(1, '\n').append(DescribeEye(k++, eye));
    expected.append("\n\nheights in signal levels,\nwidths in bit periods");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find("height 1.000"), std::string::npos) << "jitter lowers every eye";
}

}  // namespace
