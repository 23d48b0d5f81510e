/*
 * Checks whether a display is configured and controls how the process ends when one cannot be
 * opened or is lost. While a TDisplayOpening lives, Qt's messages are held: a fatal one ends the
 * process with a single line, otherwise the destructor replays them through the previous handler.
 * While a TDisplayLossExit lives, exit() is cut short. Both keep their state in globals, so two of
 * a kind must not overlap.
 */
#include "platform/display.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
bool gExitAtOnce = false;

bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset.
    return value && *value;
}

QString Describe(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return QStringLiteral("%1 unset").arg(QLatin1String(variable));
    return QStringLiteral("%1=%2").arg(QLatin1String(variable), QString::fromLocal8Bit(value));
}

struct HeldMessage {
    QtMsgType type;
    // Copied, since the context's pointer need not outlive the handler call.
    std::string category;
    QString text;
};
std::vector<HeldMessage> gHeldMessages;
QtMessageHandler gPassOn = nullptr;

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        gHeldMessages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    // The earliest held message is given as the reason, the fatal text only when nothing came
    // before it.
    const QString reason = gHeldMessages.empty() ? text : gHeldMessages.front().text;
    std::fprintf(stderr, "eyediagram: cannot open the display (%s, %s): %s\n",
        qPrintable(Describe("DISPLAY")), qPrintable(Describe("WAYLAND_DISPLAY")),
        qPrintable(reason.section(QLatin1Char('\n'), 0, 0)));
    // Returning instead would let Qt abort the process after a fatal message.
    _exit(1);
}

// Runs before every static destructor registered earlier: all of ours.
void EndAtOnce(int status, void*)
{
    if (gExitAtOnce)
        _exit(status);
}
}  // namespace

bool DisplayConfigured(int argc, const char* const* argv)
{
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"))
        return true;
    // The toolkit's own option, with one dash or two, with its value
    // following or after "=".
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-platform", "--platform"})
            if (const size_t n = std::strlen(option);
                std::strncmp(argv[i], option, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
                return true;
    return false;
}

void ReportNoDisplay(std::ostream& err)
{
    err << "eyediagram: no display to open: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) "
           "is set\n";
}

TDisplayOpening::TDisplayOpening()
{
    gPassOn = qInstallMessageHandler(HoldOrFail);
}

TDisplayOpening::~TDisplayOpening()
{
    // Restored before the replay, or HoldOrFail would append to the list being walked.
    qInstallMessageHandler(gPassOn);
    for (const HeldMessage& message : gHeldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    gHeldMessages.clear();
}

TDisplayLossExit::TDisplayLossExit()
{
    // Registered once however many instances are made; a handler cannot be withdrawn, so
    // gExitAtOnce switches it on and off.
    static const bool registered = on_exit(EndAtOnce, nullptr) == 0;
    assert(registered);
    (void)registered;
    gExitAtOnce = true;
}

TDisplayLossExit::~TDisplayLossExit()
{
    gExitAtOnce = false;
}
