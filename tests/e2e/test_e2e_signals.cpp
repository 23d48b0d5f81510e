// SIGTERM (a session's logout), SIGINT (Ctrl+C in a terminal) and SIGHUP (a
// terminal closed) end the program as the window manager's close does, also
// in the middle of the animation: status 0, at once.
#include "tests/e2e/e2e_driver.h"
#include "tests/e2e/e2e_image.h"
#include "tests/e2e/e2e_layout.h"

#include <QImage>

#include <csignal>
#include <cstring>
#include <string>

namespace {

class E2eSignals : public testing::TestWithParam<int> {};

TEST_P(E2eSignals, EndTheAnimationAndTheProgramWithStatusZero)
{
    e2e::Program app;
    ASSERT_TRUE(app.Launch());
    ASSERT_TRUE(app.PressKeys({QStringLiteral("alt+r")}));
    ASSERT_TRUE(e2e::WaitUntil([&] {
        const QImage shot = app.GrabClient();
        return !shot.isNull() && e2e::CountPixelsWhere(shot, e2e::kPicture, e2e::IsTraceColour) > 0;
    })) << "the animation did not start";

    ASSERT_TRUE(app.SendSignal(GetParam()));
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_TRUE(app.ExitedCleanly());
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, E2eSignals, testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](const testing::TestParamInfo<int>& param) {
        return std::string("SIG") + sigabbrev_np(param.param);
    });

}  // namespace
