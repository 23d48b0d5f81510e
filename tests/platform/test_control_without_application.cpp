// Forms and controls on their own: this program has a Qt application but no
// application object, so where an exception from a handler goes and what a
// form's close does are up to the hook and the callback the test gives.
#include "platform/button.h"
#include "platform/exception.h"
#include "platform/exception_hook.h"
#include "platform/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

namespace {
// Installs a hook that records the messages for as long as it lives.
struct TRecordingHook {
    TRecordingHook()
    {
        FPrevious
            = SetExceptionHook([this](const std::exception& e) { FMessages.push_back(e.what()); });
    }
    ~TRecordingHook() { SetExceptionHook(std::move(FPrevious)); }
    std::vector<std::string> FMessages;

private:
    TExceptionHook FPrevious;
};

bool gHookInstalledAtStart = false;
}  // namespace

TEST(ControlWithoutApplication, NothingInstalledAHook)
{
    // The application object installs its hook when it is constructed: one
    // linked in by a control or form would show here.
    EXPECT_FALSE(gHookInstalledAtStart);
}

TEST(ControlWithoutApplication, ExceptionFromOnClickGoesToTheInstalledHook)
{
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 75, 25);
    button->SetCaption("&Run");
    int clicks = 0;
    button->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        if (++clicks == 1)
            throw Exception("Click failed");
    };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));

    TRecordingHook hook;
    auto* widget = static_cast<QPushButton*>(button->Widget());
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(hook.FMessages, std::vector<std::string>{"Click failed"});
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(clicks, 2) << "the form goes on taking clicks";
    EXPECT_EQ(hook.FMessages.size(), 1u);
}

TEST(ControlWithoutApplication, WithNoHookTheMessageGoesToStandardError)
{
    const TExceptionHook previous = SetExceptionHook({});
    testing::internal::CaptureStderr();
    HandleExceptions([] { throw Exception("Nobody listens"); });
    HandleExceptions([] { throw 42; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Nobody listens\nUnknown exception\n");
    SetExceptionHook(previous);
}

TEST(ControlWithoutApplication, ClosedCallbackRunsOnlyWhenTheFormMayClose)
{
    TForm form(nullptr);
    int closed = 0;
    form.SetClosedCallback([&] { ++closed; });
    TCloseAction answer = caNone;
    form.OnClose = [&](TObject*, TCloseAction& action) { action = answer; };
    form.Show();
    form.Close();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(form.Visible());
    answer = caHide;
    form.Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.Visible());
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    gHookInstalledAtStart = static_cast<bool>(SetExceptionHook({}));
    QApplication qtApplication(argc, argv);
    return RUN_ALL_TESTS();
}
