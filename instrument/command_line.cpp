// command_line.cpp - parsing the command line; see command_line.h.
#include "instrument/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cmath>
#include <optional>

#ifndef EYEDIAGRAM_VERSION
#error "EYEDIAGRAM_VERSION must name the program's version"
#endif

namespace {

// Turns argv into a ParsedCommandLine: options are declared on one parser, the whole line is
// parsed, and the values given are then checked and copied into the result's options. The option
// structs serve both steps, since the objects added to the parser are the ones the readers later
// ask it about. Complaints go to err with the usage status, help and version text to out with the
// success status; a line that is accepted leaves exitStatus as it was constructed. After a bad
// value the options may be only partly filled.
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
        // The value name makes the parser take the next argument as the value. Without it, the xcb
        // of "-platform xcb" would count as a positional argument, which ParseCommandLine refuses.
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
    // The parser skips the first entry as the program's name, so an argc of 0 still needs one
    // there.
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

// A value its option does not take: one line, the hint at its end.
void ReportBadValue(
    std::ostream& err, const QCommandLineOption& option, const QString& value, const char* expected)
{
    // The first declared name stands for the option, so --seed=-1 gives "eyediagram: --seed takes
    // a whole number from 0 to 4294967295, not '-1'" and then the hint.
    err << kProgramName << ": --" << option.names().constFirst().toStdString() << " takes "
        << expected << ", not '" << value.toStdString() << "' (see '" << kProgramName
        << " --help')\n";
}

// The instrument's options (see main_window/instrument.h).
struct InstrumentOptions {
    QCommandLineOption frameRate{QStringLiteral("frame-rate"),
        QStringLiteral("Draw at most N frames a second; a trace then stays visible for 31 / N "
                       "seconds."),
        QStringLiteral("N")};
    QCommandLineOption snr{QStringLiteral("snr"),
        QStringLiteral("Add white Gaussian noise at this signal-to-noise ratio in dB to every "
                       "waveform."),
        QStringLiteral("DB")};
    QCommandLineOption palette{QStringLiteral("palette"),
        QStringLiteral("Load this palette file (256 entries of red, green, blue, flag) over the "
                       "start-up colours."),
        QStringLiteral("FILE")};
    QCommandLineOption render{QStringLiteral("render"),
        QStringLiteral("No window: draw N frames of one Run and save the last as a PNG file "
                       "(with --output)."),
        QStringLiteral("N")};
    QCommandLineOption output{QStringLiteral("output"),
        QStringLiteral("The PNG file that --render writes."), QStringLiteral("FILE.png")};
    QCommandLineOption eyeOpening{QStringLiteral("eye-opening"),
        QStringLiteral("No window: print the height and width of the eyes of the first "
                       "waveform and exit.")};

    // The parser looks options up by name, so the readers can ask with these same members after
    // parsing. A new member must be listed here too, or the parser rejects it as unknown.
    void AddTo(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option :
            {&frameRate, &snr, &palette, &render, &output, &eyeOpening})
            parser.addOption(*option);
    }
};

// The partial-response tools' options.
struct PartialResponseOptions {
    QCommandLineOption target{QStringLiteral("target"),
        QStringLiteral("Equalise to this partial-response target: pr4 (1 + D), epr4 (1 + D)^2 or "
                       "e2pr4 (1 + D)^3, the default."),
        QStringLiteral("T")};
    QCommandLineOption jitter{QStringLiteral("jitter"),
        QStringLiteral("Move every transition by a random time, its standard deviation PCT % of "
                       "a bit period (0 to 50)."),
        QStringLiteral("PCT")};
    QCommandLineOption view{QStringLiteral("view"),
        QStringLiteral("Show the traces as persistence (the default) or as their density in "
                       "colour."),
        QStringLiteral("V")};
    QCommandLineOption seed{QStringLiteral("seed"),
        QStringLiteral("Start the random generator from N (0 to 4294967295) instead of 1."),
        QStringLiteral("N")};
    QCommandLineOption exportWaveform{QStringLiteral("export-waveform"),
        QStringLiteral("No window: write the first waveform (clean and as drawn) as CSV to this "
                       "file, or - for standard output."),
        QStringLiteral("FILE.csv")};

    void AddTo(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option : {&target, &jitter, &view, &seed, &exportWaveform})
            parser.addOption(*option);
    }
};

std::optional<double> FiniteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Reads the instrument's options into options; false (with the line on
// err) for a value that is not what its option takes.
bool ReadInstrumentOptions(const QCommandLineParser& parser, const InstrumentOptions& declared,
    ProgramOptions& options, std::ostream& err)
{
    if (parser.isSet(declared.frameRate)) {
        const QString text = parser.value(declared.frameRate);
        const std::optional<double> rate = FiniteNumber(text);
        // The empty optional is tested first, since *rate may be read only when there is a number.
        // Zero is refused as well: the 31 / N seconds of the help text would have no value.
        if (!rate || *rate <= 0) {
            ReportBadValue(err, declared.frameRate, text, "a number of frames a second above 0");
            return false;
        }
        options.frameRate = *rate;
    }
    if (parser.isSet(declared.snr)) {
        const QString text = parser.value(declared.snr);
        // The result is stored before it is tested, as snrDb is itself optional. Any finite number
        // will do, negative ones included: noise stronger than the signal has a ratio below 0 dB.
        options.snrDb = FiniteNumber(text);
        if (!options.snrDb) {
            ReportBadValue(err, declared.snr, text, "a signal-to-noise ratio in dB");
            return false;
        }
    }
    if (parser.isSet(declared.palette)) {
        options.paletteFile = parser.value(declared.palette).toStdString();
        // An empty value, as --palette= gives, names no file.
        if (options.paletteFile.empty()) {
            ReportBadValue(err, declared.palette, {}, "the name of a palette file");
            return false;
        }
    }
    if (parser.isSet(declared.render)) {
        const QString text = parser.value(declared.render);
        bool ok = false;
        options.renderFrames = text.toInt(&ok);
        // ok is false for "2.5" and for a number too large for an int, so neither is rounded or
        // wrapped.
        if (!ok || options.renderFrames <= 0) {
            ReportBadValue(err, declared.render, text, "a whole number of frames above 0");
            return false;
        }
    }
    if (parser.isSet(declared.output))
        options.outputFile = parser.value(declared.output).toStdString();
    // True when just one of the two was given. --render 5 alone compares true with false and is
    // refused; with neither option it is false against false and passes. An empty --output= counts
    // as no output file.
    if ((options.renderFrames > 0) != !options.outputFile.empty()) {
        err << kProgramName << ": --render and --output go together (see '" << kProgramName
            << " --help')\n";
        return false;
    }
    options.eyeOpening = parser.isSet(declared.eyeOpening);
    return true;
}

bool ReadPartialResponseOptions(const QCommandLineParser& parser,
    const PartialResponseOptions& declared, ProgramOptions& options, std::ostream& err)
{
    if (parser.isSet(declared.target)) {
        const QString text = parser.value(declared.target);
        // Case is ignored, so EPR4 is accepted, while text keeps the user's own spelling for the
        // error line.
        const QString name = text.toLower();
        if (name == QStringLiteral("pr4"))
            options.target = PartialResponseTarget::Pr4;
        else if (name == QStringLiteral("epr4"))
            options.target = PartialResponseTarget::Epr4;
        else if (name == QStringLiteral("e2pr4"))
            options.target = PartialResponseTarget::E2pr4;
        else {
            ReportBadValue(err, declared.target, text, "pr4, epr4 or e2pr4");
            return false;
        }
    }
    if (parser.isSet(declared.jitter)) {
        const QString text = parser.value(declared.jitter);
        const std::optional<double> percent = FiniteNumber(text);
        // Both ends are allowed: 0 and 50 pass, 50.1 does not.
        if (!percent || *percent < 0 || *percent > 50) {
            ReportBadValue(err, declared.jitter, text, "a percentage of a bit period, 0 to 50");
            return false;
        }
        options.jitterPercent = *percent;
    }
    if (parser.isSet(declared.view)) {
        const QString text = parser.value(declared.view);
        const QString name = text.toLower();
        // Only the two known words get past this test, so below it anything that is not density
        // must be persistence.
        if (name != QStringLiteral("persistence") && name != QStringLiteral("density")) {
            ReportBadValue(err, declared.view, text, "persistence or density");
            return false;
        }
        options.densityView = name == QStringLiteral("density");
    }
    if (parser.isSet(declared.seed)) {
        const QString text = parser.value(declared.seed);
        bool ok = false;
        // Parsed in 64 bits so that a value just too large is seen: 4294967296 converts, fails the
        // comparison and is reported, where the cast alone would wrap it to 0. A leading sign is
        // refused on the text itself, so +5 is no more accepted than -5.
        const qulonglong seed = text.toULongLong(&ok);
        if (!ok || seed > 0xFFFFFFFFull || text.startsWith(QLatin1Char('-'))
            || text.startsWith(QLatin1Char('+'))) {
            ReportBadValue(err, declared.seed, text, "a whole number from 0 to 4294967295");
            return false;
        }
        options.seed = static_cast<uint32_t>(seed);
    }
    if (parser.isSet(declared.exportWaveform)) {
        options.exportWaveform = parser.value(declared.exportWaveform).toStdString();
        // A lone - is not empty and is stored as it stands, for the code that writes to interpret.
        if (options.exportWaveform.empty()) {
            ReportBadValue(err, declared.exportWaveform, {}, "the name of a file, or -");
            return false;
        }
    }
    return true;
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
    const InstrumentOptions instrument;
    instrument.AddTo(parser);
    const PartialResponseOptions partialResponse;
    partialResponse.AddTo(parser);
    // addOption refuses a name already declared, so with the toolkit's list added last a clash
    // would leave the program's own option in force.
    AddToolkitOptions(parser);

    ParsedCommandLine result;
    // parse, unlike process, neither prints nor ends the program on an error, so the outcome goes
    // back to the caller as a status.
    if (!parser.parse(ArgumentList(argc, argv))) {
        ReportUsageError(err, parser.errorText());
        result.exitStatus = kExitUsage;
        return result;
    }
    // Help comes before version, and both before the checks below: "--help --seed=x" prints the
    // help and succeeds. An unknown option has already failed in parse, even beside --help.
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
        // Only the first stray word is named, however many there are.
        ReportUsageError(
            err, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments()[0]));
        result.exitStatus = kExitUsage;
        return result;
    }
    // The second reader runs only if the first succeeded, so one bad value is reported at a time,
    // in the readers' order and not the line's: "--seed=x --snr=y" complains of --snr.
    if (!ReadInstrumentOptions(parser, instrument, result.options, err)
        || !ReadPartialResponseOptions(parser, partialResponse, result.options, err))
        result.exitStatus = kExitUsage;
    return result;
}
