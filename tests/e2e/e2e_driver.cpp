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

int asMsecs(milliseconds duration)
{
    return static_cast<int>(duration.count());
}

QString exitDescription(const QProcess& process)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed (%1)").arg(process.errorString());
    return QStringLiteral("exited with status %1").arg(process.exitCode());
}

// Reads "Label: number" from xwininfo's report; -1 when it is not there.
int xwininfoField(const QString& report, const QString& label)
{
    const QRegularExpression field(
        QStringLiteral("^\\s*%1:\\s*(-?\\d+)\\s*$").arg(QRegularExpression::escape(label)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = field.match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

QString ToolResult::describe() const
{
    if (!finished)
        return QStringLiteral("did not finish: %1").arg(err.trimmed());
    return QStringLiteral("exit status %1, stderr: %2").arg(exitCode).arg(err.trimmed());
}

ToolResult runTool(const QString& program, const QStringList& args, milliseconds timeout)
{
    ToolResult result;
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForStarted()) {
        result.err = QStringLiteral("%1 did not start: %2").arg(program, tool.errorString());
        return result;
    }
    if (!tool.waitForFinished(asMsecs(timeout))) {
        tool.kill();
        tool.waitForFinished();
        result.err = QStringLiteral("%1 %2 timed out").arg(program, args.join(' '));
        return result;
    }
    result.finished = tool.exitStatus() == QProcess::NormalExit;
    result.exitCode = tool.exitCode();
    result.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(tool.readAllStandardError());
    return result;
}

bool waitUntil(const std::function<bool()>& condition, milliseconds timeout, milliseconds poll)
{
    const QDeadlineTimer deadline(asMsecs(timeout));
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(poll.count()));
    }
}

QString programPath()
{
    return qEnvironmentVariable("EYEDIAGRAM_EXE");
}

Program::~Program()
{
    if (!isRunning())
        return;
    if (!testing::Test::HasFailure())
        ADD_FAILURE() << "the program was still running at the end of the test";
    process_.kill();
    process_.waitForFinished();
}

// QProcess learns of the child's end only when it gets to look: a zero wait
// looks without blocking.
bool Program::isRunning() const
{
    if (process_.state() == QProcess::NotRunning)
        return false;
    process_.waitForFinished(0);
    return process_.state() != QProcess::NotRunning;
}

void Program::setEnvironment(const QString& name, const QString& value)
{
    environment_.insert(name, value);
}

testing::AssertionResult Program::launch(milliseconds timeout)
{
    const QString exe = programPath();
    if (exe.isEmpty())
        return testing::AssertionFailure() << "EYEDIAGRAM_EXE does not name the program to test";
    QProcessEnvironment environment = environment_;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_.setProcessEnvironment(environment);
    // The program's own messages go straight into the test log.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(exe, {});
    if (!process_.waitForStarted())
        return testing::AssertionFailure()
            << qPrintable(exe) << " did not start: " << qPrintable(process_.errorString());
    const QDeadlineTimer deadline(asMsecs(timeout));
    if (auto found = findWindow(timeout); !found)
        return found;
    return waitForSettledWindow(milliseconds(deadline.remainingTime()));
}

// Looks for a visible window of our process with exactly the expected
// title, polling, and gives up as soon as the process has ended.
testing::AssertionResult Program::findWindow(milliseconds timeout)
{
    const QStringList search
        = {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(pid()), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(QRegularExpression::escape(kWindowTitle))};
    QStringList found;
    const bool shown = waitUntil(
        [&] {
            if (!isRunning())
                return true;
            found = runTool(QStringLiteral("xdotool"), search).out.split('\n', Qt::SkipEmptyParts);
            return !found.isEmpty();
        },
        timeout, milliseconds(100));
    if (!isRunning())
        return testing::AssertionFailure()
            << "the program " << qPrintable(exitDescription(process_))
            << " before it showed its window";
    if (!shown)
        return testing::AssertionFailure() << "no window titled \"" << kWindowTitle
                                           << "\" appeared within " << timeout.count() << " ms";
    if (found.size() != 1)
        return testing::AssertionFailure()
            << "the program shows " << found.size() << " windows titled \"" << kWindowTitle << "\"";
    window_ = found.first().trimmed().toULong();
    return testing::AssertionSuccess();
}

// The window manager frames and places a window after it is mapped; wait
// until it is managed and two readings of its position, 100 ms apart, agree.
testing::AssertionResult Program::waitForSettledWindow(milliseconds timeout)
{
    QRect previous;
    QRect current;
    const bool settled = waitUntil(
        [&] {
            previous = current;
            current = clientRect();
            return isManaged() && !current.isEmpty() && current == previous;
        },
        timeout, milliseconds(100));
    if (!settled)
        return testing::AssertionFailure()
            << "the window did not settle under the window manager within " << timeout.count()
            << " ms";
    return testing::AssertionSuccess();
}

QString Program::windowHex() const
{
    return QStringLiteral("0x%1").arg(window_, 0, 16);
}

bool Program::isManaged() const
{
    const ToolResult list = runTool(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts))
        if (line.section(' ', 0, 0).toULong(nullptr, 16) == window_)
            return true;
    return false;
}

QRect Program::clientRect() const
{
    const ToolResult info
        = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowHex()});
    if (!info.ok()) {
        ADD_FAILURE() << "xwininfo: " << qPrintable(info.describe());
        return {};
    }
    const QRect rect(xwininfoField(info.out, QStringLiteral("Absolute upper-left X")),
        xwininfoField(info.out, QStringLiteral("Absolute upper-left Y")),
        xwininfoField(info.out, QStringLiteral("Width")),
        xwininfoField(info.out, QStringLiteral("Height")));
    if (rect.width() <= 0 || rect.height() <= 0) {
        ADD_FAILURE() << "xwininfo gave no geometry: " << qPrintable(info.out);
        return {};
    }
    return rect;
}

QRect Program::frameRect() const
{
    const QRect client = clientRect();
    const ToolResult extents = runTool(QStringLiteral("xprop"),
        {QStringLiteral("-id"), windowHex(), QStringLiteral("_NET_FRAME_EXTENTS")});
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents.out);
    if (client.isEmpty() || !extents.ok() || !match.hasMatch()) {
        ADD_FAILURE() << "no frame extents: " << qPrintable(extents.describe());
        return {};
    }
    return client.adjusted(-match.captured(1).toInt(), -match.captured(3).toInt(),
        match.captured(2).toInt(), match.captured(4).toInt());
}

QImage Program::grabClient() const
{
    const QRect rect = clientRect();
    if (rect.isEmpty())
        return {};
    return grabRoot(rect);
}

testing::AssertionResult Program::pressKeys(const QStringList& keys)
{
    const ToolResult activate = runTool(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowHex()});
    if (!activate.ok())
        return testing::AssertionFailure()
            << "xdotool windowactivate: " << qPrintable(activate.describe());
    // Without --window xdotool types through XTEST into the focused window,
    // exactly as a keyboard would.
    const ToolResult typed
        = runTool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    if (!typed.ok())
        return testing::AssertionFailure()
            << "xdotool key " << qPrintable(keys.join(' ')) << ": " << qPrintable(typed.describe());
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::clickAt(QPoint at, int button)
{
    const QRect client = clientRect();
    if (!QRect(QPoint(0, 0), client.size()).contains(at))
        return testing::AssertionFailure()
            << "client point (" << at.x() << ", " << at.y() << ") is outside the client area";
    const QPoint root = client.topLeft() + at;
    const ToolResult clicked = runTool(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(root.x()),
            QString::number(root.y()), QStringLiteral("click"), QString::number(button)});
    if (!clicked.ok())
        return testing::AssertionFailure()
            << "xdotool mousemove/click: " << qPrintable(clicked.describe());
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::closeViaWindowManager()
{
    if (!isRunning())
        return testing::AssertionFailure()
            << "the program " << qPrintable(exitDescription(process_))
            << " before it was asked to close";
    if (!isManaged())
        return testing::AssertionFailure()
            << "the window manager does not manage window " << qPrintable(windowHex());
    const ToolResult closed = runTool(
        QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), windowHex()});
    if (!closed.ok())
        return testing::AssertionFailure() << "wmctrl -c: " << qPrintable(closed.describe());
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::sendSignal(int signal)
{
    if (!isRunning())
        return testing::AssertionFailure()
            << "the program " << qPrintable(exitDescription(process_))
            << " before it was sent signal " << signal;
    if (::kill(static_cast<pid_t>(pid()), signal) != 0)
        return testing::AssertionFailure() << "kill(" << pid() << ", " << signal << ") failed";
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::waitForExit(milliseconds timeout)
{
    if (isRunning() && !process_.waitForFinished(asMsecs(timeout)))
        return testing::AssertionFailure()
            << "the program was still running after " << timeout.count() << " ms";
    return testing::AssertionSuccess();
}

testing::AssertionResult Program::exitedCleanly() const
{
    if (isRunning())
        return testing::AssertionFailure() << "the program is still running";
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
        return testing::AssertionFailure()
            << "the program " << qPrintable(exitDescription(process_));
    return testing::AssertionSuccess();
}

}  // namespace e2e
