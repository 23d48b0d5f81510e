// GoogleTest main for tests that need the application object: it makes the
// Qt application (on the platform QT_QPA_PLATFORM names, offscreen in CTest)
// before any test runs.
#include "platform/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Application.Initialize();
    const int result = RUN_ALL_TESTS();
    Application.Finalize();
    return result;
}
