// Entry point of every end-to-end test program: the tests are X clients
// themselves (they grab the screen), so a QGuiApplication on the xcb platform
// lives for the whole run.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("No DISPLAY: run this through tests/e2e/run_in_xvfb.sh\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
