// command_line.cpp - parsing the command line; see command_line.h.
#include "main_window/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#ifndef EYEDIAGRAM_VERSION
#error "EYEDIAGRAM_VERSION must name the program's version"
#endif

namespace {

constexpr const char* kProgramName = "eyediagram";

// The toolkit's own command-line options, as QGuiApplication, QApplication
// and the X11 and Wayland platform plugins read them. They are declared so
// that the parser lets them through (hidden from --help), not acted on here.
constexpr const char* kToolkitOptionsWithValue[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
        "qwindowgeometry", "title", "qwindowtitle", "icon", "qwindowicon", "name", "session",
        "style", "stylesheet", "qmljsdebugger", "visual", "fontengine"};
constexpr const char* kToolkitFlags[]
    = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

void AddToolkitOptions(QCommandLineParser& parser)
{
    for (const char* name : kToolkitOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QStringList ArgumentList(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.isEmpty())
        arguments << QString::fromLatin1(kProgramName);
    return arguments;
}

// Without an application object QCommandLineParser cannot know the
// program's name and writes a placeholder in its place.
std::string HelpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QString::fromLatin1(kProgramName));
    return text.toStdString();
}

void ReportUsageError(std::ostream& err, const QString& problem)
{
    err << kProgramName << ": " << problem.toStdString() << '\n'
        << "Try '" << kProgramName << " --help' for more information.\n";
}

}  // namespace

ParsedCommandLine ParseCommandLine(
    int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    QCommandLineParser parser;
    // -platform, -display and the toolkit's other options are single-dash
    // words, not clusters of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Animates the eye diagram of a simulated E2PR4 magnetic-recording read channel."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Show the program's version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    AddToolkitOptions(parser);

    ParsedCommandLine result;
    if (!parser.parse(ArgumentList(argc, argv))) {
        ReportUsageError(err, parser.errorText());
        result.exitStatus = kExitUsage;
        return result;
    }
    if (parser.isSet(help)) {
        out << HelpText(parser);
        result.exitStatus = kExitSuccess;
        return result;
    }
    if (parser.isSet(version)) {
        out << kProgramName << ' ' << EYEDIAGRAM_VERSION << '\n';
        result.exitStatus = kExitSuccess;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        ReportUsageError(
            err, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments()[0]));
        result.exitStatus = kExitUsage;
        return result;
    }
    return result;
}
