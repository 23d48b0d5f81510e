#pragma once
// Drives the real program from outside, the way a user would, in the virtual
// X server that run_in_xvfb.sh provides: launches it, finds its window, looks
// at the screen, types keys, clicks, and closes the window through the window
// manager. Keys and clicks are real X input (XTEST, via xdotool); the window
// is found with xdotool and measured with xwininfo; closes go through wmctrl.
//
// Coordinates: "root" points are pixels of the X root window, the whole
// virtual screen, (0, 0) at its top-left corner. "Client" points are pixels of
// the program window's client area, (0, 0) at its top-left corner, x to the
// right and y down. Screenshots of the client area are indexed in client
// coordinates.
//
// Actions return a testing::AssertionResult that explains what went wrong, so
// that a test writes ASSERT_TRUE(app.Launch()).
//
// Nothing is read once and trusted: the program, the window manager and the
// X server each answer in their own time, and on a loaded machine that time
// is long. Whatever a test expects to see it waits for with WaitUntil(),
// for at most kDeadline, and says what it saw when the deadline passes; a
// request that shows no effect of its own is followed by
// SyncWithWindowManager() before the test looks for what did not change.

#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <ostream>

class QImage;

// Readable values in failure messages. GoogleTest finds these by argument-
// dependent lookup, so they live in Qt's namespace, the global one.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << " x " << s.height();
}
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}

namespace e2e {

using std::chrono::milliseconds;

// How long to wait for anything that should happen at once: generous, since
// a wait ends as soon as its condition holds and only a failing test waits
// this long.
inline constexpr milliseconds kDeadline(40000);

inline constexpr const char* kWindowTitle = "Eye Diagram for E2PR4";
inline constexpr int kClientWidth = 614;
inline constexpr int kClientHeight = 469;

// Outcome of one run of a command-line tool.
struct ToolResult {
    bool finished = false;  // false: it could not start or ran out of time
    int exitCode = -1;
    QString out;
    QString err;
    bool Ok() const { return finished && exitCode == 0; }
    QString Describe() const;  // for failure messages
};

// Runs PROGRAM with ARGS to completion, killing it after TIMEOUT.
ToolResult RunTool(
    const QString& program, const QStringList& args, milliseconds timeout = kDeadline);

// Polls CONDITION every POLL until it holds or TIMEOUT has passed; returns
// whether it held. Use it to wait for the screen to show something.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout = kDeadline,
    milliseconds poll = milliseconds(50));

// The program under test: the path in the environment variable
// EYEDIAGRAM_EXE (set by CTest), empty when it is not set.
QString ProgramPath();

// One running instance of the program and its top-level window. An instance
// still running when the object is destroyed is killed as a last resort and
// the test fails: every test ends the program itself, through its window.
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // Sets a variable of the program's environment for the next Launch().
    void SetEnvironment(const QString& name, const QString& value);

    // Starts ProgramPath() on the xcb platform and waits until its window,
    // titled exactly kWindowTitle, is shown, managed by the window manager,
    // and has stopped moving. Fails at once if the program exits first.
    testing::AssertionResult Launch(milliseconds timeout = kDeadline);

    qint64 Pid() const { return FProcess.processId(); }
    unsigned long Window() const { return FWindow; }  // X window id, 0 before Launch()
    QString WindowHex() const;                        // the id as X tools take it: "0x..."
    bool IsRunning() const;

    // The client area in root coordinates, read afresh from the X server.
    // Records a failure and returns an empty rectangle when it cannot be read.
    QRect ClientRect() const;

    // The whole window, the window manager's frame and title bar included,
    // in root coordinates; empty, with a recorded failure, when unknown.
    QRect FrameRect() const;

    // xprop's report of the window's PROPERTY ("_NET_WM_STATE"), read afresh;
    // empty when it cannot be read.
    QString Property(const QString& property) const;

    // Screenshot of the client area as it is on the screen now, Format_RGB32,
    // in client coordinates. Null (and a recorded failure) when it cannot be
    // taken.
    QImage GrabClient() const;

    // Activates the window and types KEYS, each an xdotool key name or chord
    // ("alt+r", "Tab", "space"), one after the other.
    testing::AssertionResult PressKeys(const QStringList& keys);

    // Moves the pointer to client point AT and clicks mouse BUTTON (1 is the
    // left button).
    testing::AssertionResult ClickAt(QPoint at, int button = 1);

    // Asks the window manager to close the window, as its close button would.
    // Fails if the program has already gone or its window is not managed.
    testing::AssertionResult CloseViaWindowManager();

    // Returns once the window manager has handled every request about the
    // window sent before, so that a test can look for what they did not
    // change: it puts the window above the others and back, and waits to
    // see each. The window's state is as it was.
    testing::AssertionResult SyncWithWindowManager(milliseconds timeout = kDeadline);

    // Sends the program signal SIGNAL, as a session's logout or a terminal
    // would.
    testing::AssertionResult SendSignal(int signal);

    // Waits for the program to end.
    testing::AssertionResult WaitForExit(milliseconds timeout = kDeadline);

    // The program ended normally (no crash) with exit status 0.
    testing::AssertionResult ExitedCleanly() const;

    // The usual end of a test: CloseViaWindowManager(), WaitForExit(), then
    // ExitedCleanly(), stopping at the first step that fails.
    testing::AssertionResult CloseCleanly();

private:
    testing::AssertionResult FindWindow(milliseconds timeout);
    testing::AssertionResult WaitForSettledWindow(milliseconds timeout);
    bool IsManaged() const;

    // Mutable: asking whether the process still runs may reap it.
    mutable QProcess FProcess;
    QProcessEnvironment FEnvironment = QProcessEnvironment::systemEnvironment();
    unsigned long FWindow = 0;
};

// Fixture for tests that share one instance: a program the test leaves
// running is closed as a user would close it, and must end cleanly.
class ProgramTest : public testing::Test {
protected:
    void TearDown() override;

    Program FApp;
};

}  // namespace e2e
