#include "desktop/display.h"

#include "desktop/quoted_name.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
bool gExitAtOnce = false;

bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

QString Describe(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return QStringLiteral("%1 unset").arg(QLatin1String(variable));
    return QStringLiteral("%1=%2").arg(
        QLatin1String(variable), QString::fromStdString(PrintableText(value)));
}

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::mutex gHeldMutex;
std::vector<HeldMessage> gHeldMessages;
QtMessageHandler gPassOn = nullptr;

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard lock(gHeldMutex);
    if (type != QtFatalMsg) {
        gHeldMessages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    const QString reason = gHeldMessages.empty() ? text : gHeldMessages.front().text;
    std::fprintf(stderr, "eyediagram: cannot open the display (%s, %s): %s\n",
        qPrintable(Describe("DISPLAY")), qPrintable(Describe("WAYLAND_DISPLAY")),
        PrintableText(reason.section(QLatin1Char('\n'), 0, 0).toStdString()).c_str());
    _exit(1);
}

// Passes a message on to HANDLER, or prints it as Qt's default handler
// would when there is none.
void PassOn(QtMessageHandler handler, QtMsgType type, const QMessageLogContext& context,
    const QString& text)
{
    if (handler)
        handler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

std::mutex gRepeatMutex;
QtMsgType gLastType = QtDebugMsg;
QString gLastText;
QtMessageHandler gBeforeRepeatFilter = nullptr;

void DropRepeats(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Printed under the lock: the thread that drops the repeat may end the
    // process right after, and the first report must be out by then.
    const std::lock_guard lock(gRepeatMutex);
    if (type != QtFatalMsg && type == gLastType && text == gLastText)
        return;
    gLastType = type;
    gLastText = text;
    PassOn(gBeforeRepeatFilter, type, context, text);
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
    // The toolkit's own options that name a display (-platform, and the
    // X11 platform's -display), with one dash or two, with the value
    // following or after "=".
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-platform", "--platform", "-display", "--display"})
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
    qInstallMessageHandler(gPassOn);
    const std::lock_guard lock(gHeldMutex);
    for (const HeldMessage& message : gHeldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        PassOn(gPassOn, message.type, context, message.text);
    }
    gHeldMessages.clear();
}

TDisplayLossExit::TDisplayLossExit()
{
    static const bool registered = on_exit(EndAtOnce, nullptr) == 0;
    assert(registered);
    (void)registered;
    gExitAtOnce = true;
    gBeforeRepeatFilter = qInstallMessageHandler(DropRepeats);
}

TDisplayLossExit::~TDisplayLossExit()
{
    qInstallMessageHandler(gBeforeRepeatFilter);
    gExitAtOnce = false;
}
