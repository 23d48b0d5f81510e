/*
 * Launches a program as a child process and works its X11 window through short runs of
 * command-line tools, turning their exit status and output into test assertions. Launch() has to
 * succeed before anything that addresses the window, because it is what finds the window id that
 * those calls pass to the tools. Geometry and window state are asked for afresh on each call, and
 * whatever takes time to show is polled with WaitUntil(). Ending the program has its own chain: a
 * close request, a wait for the exit, then a look at the exit status, with the fixture and the
 * destructor as fallbacks for a program still running.
 */
#include "tests/e2e/e2e_driver.h"

#include "tests/e2e/e2e_image.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

namespace e2e {

namespace {

// Qt's process waits take an int, so a duration has to stay below 2^31 ms, about 24 days, for the
// narrowing to keep its value.
int AsMsecs(milliseconds duration)
{
    return static_cast<int>(duration.count());
}

// Meant for a process that has ended; callers check IsRunning() first.
QString ExitDescription(const QProcess& process)
{
    // After a crash the exit code means nothing, so the error string is reported instead.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed (%1)").arg(process.errorString());
    return QStringLiteral("exited with status %1").arg(process.exitCode());
}

// Reads "Label: number" from xwininfo's report; -1 when it is not there.
int XwininfoField(const QString& report, const QString& label)
{
    // The label is escaped so that it matches literally, and MultilineOption lets ^ and $ match at
    // each line, so "Width" has to be the whole label of a line, not part of another one.
    const QRegularExpression field(
        QStringLiteral("^\\s*%1:\\s*(-?\\d+)\\s*$").arg(QRegularExpression::escape(label)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = field.match(report);
    // A coordinate can really be -1, for a window partly off the screen, so only for sizes does -1
    // reliably mean missing.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

QString ToolResult::Describe() const
{
    // Also the case of a tool that ended by a crash. The error text goes in last here and below,
    // so a "%1" inside it is not taken for a placeholder.
    if (!finished)
        return QStringLiteral("did not finish: %1").arg(err.trimmed());
    return QStringLiteral("exit status %1, stderr: %2").arg(exitCode).arg(err.trimmed());
}

// The early returns leave finished false and exitCode -1, so Ok() fails for them and err carries
// the reason. The timeout counts from the moment the tool has started.
ToolResult RunTool(const QString& program, const QStringList& args, milliseconds timeout)
{
    ToolResult result;
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForStarted()) {
        result.err = QStringLiteral("%1 did not start: %2").arg(program, tool.errorString());
        return result;
    }
    if (!tool.waitForFinished(AsMsecs(timeout))) {
        // kill() only sends the signal; the second wait collects the child, so that the QProcess
        // is not destroyed while it still runs.
        tool.kill();
        tool.waitForFinished();
        result.err = QStringLiteral("%1 %2 timed out").arg(program, args.join(' '));
        return result;
    }
    // A tool that ran to its end with a nonzero status still counts as finished; Ok() looks at the
    // status separately.
    result.finished = tool.exitStatus() == QProcess::NormalExit;
    result.exitCode = tool.exitCode();
    result.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(tool.readAllStandardError());
    return result;
}

bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout, milliseconds poll)
{
    const QDeadlineTimer deadline(AsMsecs(timeout));
    for (;;) {
        // The condition is tested before the deadline, so it gets at least one try even with a
        // timeout of 0, and one more after the last sleep. The time it takes itself is not cut
        // short, so a slow condition can overrun the timeout.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(poll.count()));
    }
}

QString ProgramPath()
{
    return qEnvironmentVariable("EYEDIAGRAM_EXE");
}

// A test that has already failed may have stopped before closing the program, so a second failure
// would only hide the first; the program is killed either way.
Program::~Program()
{
    if (!IsRunning())
        return;
    if (!testing::Test::HasFailure())
        ADD_FAILURE() << "the program was still running at the end of the test";
    FProcess.kill();
    FProcess.waitForFinished();
}

// QProcess learns of the child's end only when it gets to look: a zero wait
// looks without blocking.
bool Program::IsRunning() const
{
    if (FProcess.state() == QProcess::NotRunning)
        return false;
    // The result is ignored because false only says that nothing ended during this call; the state
    // read next is what counts.
    FProcess.waitForFinished(0);
    return FProcess.state() != QProcess::NotRunning;
}

void Program::SetEnvironment(const QString& name, const QString& value)
{
    FEnvironment.insert(name, value);
}

testing::AssertionResult Program::Launch(milliseconds timeout)
{
    const QString exe = ProgramPath();
    if (exe.isEmpty())
        return testing::AssertionFailure() << "EYEDIAGRAM_EXE does not name the program to test";
    // Working on a copy keeps FEnvironment as the test set it, while the platform forced here wins
    // over any value given through SetEnvironment().
    QProcessEnvironment environment = FEnvironment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    FProcess.setProcessEnvironment(environment);
    // The program's own messages go straight into the test log.
    FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    // A read from standard input meets end of file at once instead of waiting on a pipe.
    FProcess.setStandardInputFile(QProcess::nullDevice());
    FProcess.start(exe, {});
    if (!FProcess.waitForStarted())
        return testing::AssertionFailure()
            << qPrintable(exe) << " did not start: " << qPrintable(FProcess.errorString());
    // Started before the search so that both waits share one timeout: of 40000 ms, a window found
    // after 3000 leaves 37000 for settling.
    const QDeadlineTimer deadline(AsMsecs(timeout));
    if (auto found = FindWindow(timeout); !found)
        return found;
    return WaitForSettledWindow(milliseconds(deadline.remainingTime()));
}

// Looks for a visible window of our process with exactly the expected
// title, polling, and gives up as soon as the process has ended.
testing::AssertionResult Program::FindWindow(milliseconds timeout)
{
    // With --all a window has to meet every condition; xdotool otherwise accepts one that meets
    // any of them.
    const QStringList search
        = {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(Pid()), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(QRegularExpression::escape(kWindowTitle))};
    QStringList found;
    const bool shown = WaitUntil(
        [&] {
            // Returning true here only ends the polling early, which is why the exit is checked
            // before the value of shown is used.
            if (!IsRunning())
                return true;
            // Only the output matters: no window yet gives an empty list, and the next poll
            // searches again.
            found = RunTool(QStringLiteral("xdotool"), search).out.split('\n', Qt::SkipEmptyParts);
            return !found.isEmpty();
        },
        timeout, milliseconds(100));
    if (!IsRunning())
        return testing::AssertionFailure()
            << "the program " << qPrintable(ExitDescription(FProcess))
            << " before it showed its window";
    if (!shown)
        return testing::AssertionFailure() << "no window titled \"" << kWindowTitle
                                           << "\" appeared within " << timeout.count() << " ms";
    // One id is printed per line, and with several matches there would be no telling which window
    // the later calls should address.
    if (found.size() != 1)
        return testing::AssertionFailure()
            << "the program shows " << found.size() << " windows titled \"" << kWindowTitle << "\"";
    FWindow = found.first().trimmed().toULong();
    return testing::AssertionSuccess();
}

// The window manager frames and places a window after it is mapped; wait
// until it is managed and two readings of its position, 100 ms apart, agree.
testing::AssertionResult Program::WaitForSettledWindow(milliseconds timeout)
{
    // Both live outside the lambda to carry a reading over to the next poll. The first poll
    // compares with an empty rectangle and cannot succeed, so at least two readings are needed.
    QRect previous;
    QRect current;
    const bool settled = WaitUntil(
        [&] {
            previous = current;
            current = ClientRect();
            return IsManaged() && !current.isEmpty() && current == previous;
        },
        timeout, milliseconds(100));
    if (!settled)
        return testing::AssertionFailure()
            << "the window did not settle under the window manager within " << timeout.count()
            << " ms";
    return testing::AssertionSuccess();
}

QString Program::WindowHex() const
{
    return QStringLiteral("0x%1").arg(FWindow, 0, 16);
}

bool Program::IsManaged() const
{
    const ToolResult list = RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    // Ids are compared as numbers because wmctrl pads them with zeros: 0x01a00003 in its list is
    // 0x1a00003 from WindowHex().
    for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts))
        if (line.section(' ', 0, 0).toULong(nullptr, 16) == FWindow)
            return true;
    return false;
}

QRect Program::ClientRect() const
{
    const ToolResult info
        = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), WindowHex()});
    if (!info.Ok()) {
        ADD_FAILURE() << "xwininfo: " << qPrintable(info.Describe());
        return {};
    }
    const QRect rect(XwininfoField(info.out, QStringLiteral("Absolute upper-left X")),
        XwininfoField(info.out, QStringLiteral("Absolute upper-left Y")),
        XwininfoField(info.out, QStringLiteral("Width")),
        XwininfoField(info.out, QStringLiteral("Height")));
    // A field missing from the report arrives as -1 and is caught here for width and height.
    if (rect.width() <= 0 || rect.height() <= 0) {
        ADD_FAILURE() << "xwininfo gave no geometry: " << qPrintable(info.out);
        return {};
    }
    return rect;
}

QRect Program::FrameRect() const
{
    const QRect client = ClientRect();
    const ToolResult extents = RunTool(QStringLiteral("xprop"),
        {QStringLiteral("-id"), WindowHex(), QStringLiteral("_NET_FRAME_EXTENTS")});
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents.out);
    if (client.isEmpty() || !extents.Ok() || !match.hasMatch()) {
        ADD_FAILURE() << "no frame extents: " << qPrintable(extents.Describe());
        return {};
    }
    // The extents come as left, right, top, bottom, so the top is the third capture. A 614 x 469
    // client at (100, 100) with extents 1, 1, 20, 1 gives a frame of 616 x 490 at (99, 80).
    return client.adjusted(-match.captured(1).toInt(), -match.captured(3).toInt(),
        match.captured(2).toInt(), match.captured(4).toInt());
}

QString Program::Property(const QString& property) const
{
    const ToolResult result
        = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), WindowHex(), property});
    return result.Ok() ? result.out : QString();
}

QImage Program::GrabClient() const
{
    const QRect rect = ClientRect();
    // ClientRect() has already recorded the failure, so none is added here.
    if (rect.isEmpty())
        return {};
    return GrabRoot(rect);
}

testing::AssertionResult Program::PressKeys(const QStringList& keys)
{
    // --sync waits until the window is active; without it the first keys could reach whichever
    // window had the focus before.
    const ToolResult activate = RunTool(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), WindowHex()});
    if (!activate.Ok())
        return testing::AssertionFailure()
            << "xdotool windowactivate: " << qPrintable(activate.Describe());
    // Without --window xdotool types through XTEST into the focused window,
    // exactly as a keyboard would.
    const ToolResult typed
        = RunTool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    if (!typed.Ok())
        return testing::AssertionFailure()
            << "xdotool key " << qPrintable(keys.join(' ')) << ": " << qPrintable(typed.Describe());
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::ClickAt(QPoint at, int button)
{
    const QRect client = ClientRect();
    // The far edges are exclusive: in a 614 x 469 client area (613, 468) is the last point
    // accepted.
    if (!QRect(QPoint(0, 0), client.size()).contains(at))
        return testing::AssertionFailure()
            << "client point (" << at.x() << ", " << at.y() << ") is outside the client area";
    const QPoint root = client.topLeft() + at;
    const ToolResult clicked = RunTool(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(root.x()),
            QString::number(root.y()), QStringLiteral("click"), QString::number(button)});
    if (!clicked.Ok())
        return testing::AssertionFailure()
            << "xdotool mousemove/click: " << qPrintable(clicked.Describe());
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::CloseViaWindowManager()
{
    if (!IsRunning())
        return testing::AssertionFailure()
            << "the program " << qPrintable(ExitDescription(FProcess))
            << " before it was asked to close";
    if (!IsManaged())
        return testing::AssertionFailure()
            << "the window manager does not manage window " << qPrintable(WindowHex());
    // -i makes wmctrl read the argument as a window id, not a title. Success means only that the
    // request was sent; the program may still be running, so WaitForExit() has to follow.
    const ToolResult closed = RunTool(
        QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), WindowHex()});
    if (!closed.Ok())
        return testing::AssertionFailure() << "wmctrl -c: " << qPrintable(closed.Describe());
    return testing::AssertionSuccess();
}

// The window manager handles the requests of its clients in the order they
// reach it, so one whose effect shows, sent after the others, is handled
// after them.
testing::AssertionResult Program::SyncWithWindowManager(milliseconds timeout)
{
    const QDeadlineTimer deadline(AsMsecs(timeout));
    // Adding comes first, since removing a state the window does not have would show no change to
    // wait for; the second round then takes it off again. Both rounds draw on the same deadline.
    for (const bool above : {true, false}) {
        const ToolResult asked = RunTool(QStringLiteral("wmctrl"),
            {QStringLiteral("-i"), QStringLiteral("-r"), WindowHex(), QStringLiteral("-b"),
                above ? QStringLiteral("add,above") : QStringLiteral("remove,above")});
        if (!asked.Ok())
            return testing::AssertionFailure() << "wmctrl -b: " << qPrintable(asked.Describe());
        QString state;
        const bool seen = WaitUntil(
            [&] {
                state = Property(QStringLiteral("_NET_WM_STATE"));
                // An empty report means that xprop failed. Without this test it would pass for
                // "not above" and end the second round too early.
                return !state.isEmpty()
                    && state.contains(QStringLiteral("_NET_WM_STATE_ABOVE")) == above;
            },
            milliseconds(deadline.remainingTime()), milliseconds(100));
        if (!seen)
            return testing::AssertionFailure()
                << "the window manager did not " << (above ? "put" : "take")
                << " the window above the others within " << timeout.count()
                << " ms: " << qPrintable(state.trimmed());
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::SendSignal(int signal)
{
    // Once the child has ended, Pid() is 0, and kill() with 0 would signal the test's own process
    // group.
    if (!IsRunning())
        return testing::AssertionFailure()
            << "the program " << qPrintable(ExitDescription(FProcess))
            << " before it was sent signal " << signal;
    if (::kill(static_cast<pid_t>(Pid()), signal) != 0)
        return testing::AssertionFailure() << "kill(" << Pid() << ", " << signal << ") failed";
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::WaitForExit(milliseconds timeout)
{
    // waitForFinished() returns false for a process that is not running, so IsRunning() is asked
    // first to make an exit that already happened a success.
    if (IsRunning() && !FProcess.waitForFinished(AsMsecs(timeout)))
        return testing::AssertionFailure()
            << "the program was still running after " << timeout.count() << " ms";
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::ExitedCleanly() const
{
    if (IsRunning())
        return testing::AssertionFailure() << "the program is still running";
    if (FProcess.exitStatus() != QProcess::NormalExit || FProcess.exitCode() != 0)
        return testing::AssertionFailure()
            << "the program " << qPrintable(ExitDescription(FProcess));
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::CloseCleanly()
{
    if (auto closed = CloseViaWindowManager(); !closed)
        return closed;
    if (auto ended = WaitForExit(); !ended)
        return ended;
    return ExitedCleanly();
}

// Runs before FApp is destroyed, so after a clean close the destructor has nothing to do. If
// closing fails, the failure recorded here lets the destructor kill the program without reporting
// another.
void ProgramTest::TearDown()
{
    if (FApp.IsRunning()) {
        EXPECT_TRUE(FApp.CloseCleanly());
    }
}

}  // namespace e2e
