// What the program does with the toolkit's messages around its display:
// while the display is being opened they are held back and passed on once it
// is open; while the program runs, a message that repeats the one just
// printed (one broken connection reported by two threads) is dropped.
#include "desktop/display.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

namespace {

QStringList gPrinted;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gPrinted << text;
}

class DisplayMessages : public testing::Test {
protected:
    void SetUp() override
    {
        gPrinted.clear();
        FPrevious = qInstallMessageHandler(Capture);
    }
    void TearDown() override { qInstallMessageHandler(FPrevious); }

    QtMessageHandler FPrevious = nullptr;
};

TEST_F(DisplayMessages, WhileTheDisplayOpensMessagesWaitAndThenPassOnInOrder)
{
    {
        const TDisplayOpening opening;
        qWarning("could not load a plugin");
        qInfo("picked another");
        EXPECT_TRUE(gPrinted.isEmpty());
    }
    EXPECT_EQ(gPrinted, QStringList({"could not load a plugin", "picked another"}));
    qWarning("after");
    EXPECT_EQ(gPrinted.size(), 3);
}

TEST_F(DisplayMessages, WhileTheProgramRunsARepeatedMessageIsPrintedOnce)
{
    {
        const TDisplayLossExit lossExit;
        qWarning("The connection broke.");
        qWarning("The connection broke.");
        qWarning("Something else.");
        qWarning("The connection broke.");
    }
    qWarning("Something else.");
    EXPECT_EQ(gPrinted,
        QStringList({"The connection broke.", "Something else.", "The connection broke.",
            "Something else."}));
}

}  // namespace
