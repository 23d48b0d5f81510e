// option_words.cpp - splitting argv; see option_words.h. Only the help
// text goes through QCommandLineParser, which lays it out.
#include "modes/option_words.h"

#include "desktop/quoted_name.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace {

template <class Range> bool Contains(const Range& names, std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A long name matches with one dash or two, a short name with one dash only. The result points
// into ours, and OptionWords keeps that pointer, so the table must outlive the words split from
// it.
const OptionEntry* FindOption(
    std::span<const OptionEntry> ours, std::string_view name, bool singleDash)
{
    for (const OptionEntry& option : ours)
        if (name == option.name || (singleDash && option.shortName && name == option.shortName))
            return &option;
    return nullptr;
}

// A word that stands where a value should: one of the option names with
// two dashes is that option, not the value (`--output --render 3`).
bool IsOptionWord(
    std::string_view word, std::span<const OptionEntry> ours, const ForeignOptions& foreign)
{
    // A word with a single dash is let through as a value, so a negative number such as "-5" can
    // follow an option.
    if (!word.starts_with("--"))
        return false;
    word.remove_prefix(2);
    // The name ends at '=', so "--render=3" is recognised as render; without '=' find gives npos
    // and substr keeps the whole word.
    const std::string_view name = word.substr(0, word.find('='));
    return FindOption(ours, name, false) || Contains(foreign.withValue, name)
        || Contains(foreign.flags, name);
}

}  // namespace

bool OptionWords::Given(std::string_view name) const
{
    return ValueOf(name) != nullptr;
}

const std::string* OptionWords::ValueOf(std::string_view name) const
{
    for (const auto& [option, value] : ours)
        if (name == option->name)
            return &value;
    return nullptr;
}

std::optional<OptionWords> SplitOptionWords(int argc, const char* const* argv,
    std::span<const OptionEntry> ours, const ForeignOptions& foreign, std::string_view programName,
    std::string& problem)
{
    OptionWords words;
    // The program's name goes first so that foreign has the shape of an argv, ready for a parser
    // that skips its first word.
    words.foreign.push_back(argc > 0 && argv[0] ? argv[0] : std::string(programName));
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // The length is tested first, which makes word[0] here and word[1] below valid. An empty
        // word, a lone "-" and a bare "--" are refused as arguments.
        if (word.size() < 2 || word[0] != '-' || word == "--") {
            problem = "unexpected argument " + QuotedName(word);
            return std::nullopt;
        }
        const bool singleDash = word[1] != '-';
        std::string_view body = word.substr(singleDash ? 1 : 2);
        std::optional<std::string> value;
        // Only the first '=' splits, so "--output=a=b" has the value "a=b". "--output=" has an
        // empty value, which still counts as given and does not take the next word.
        if (const size_t equals = body.find('='); equals != std::string_view::npos) {
            value = std::string(body.substr(equals + 1));
            body = body.substr(0, equals);
        }
        // The option as typed, dashes kept and value cut off, for the messages: "--snr=20" has 8
        // characters, less 2 for the value and 1 for '=', which leaves "--snr".
        const std::string typed(word.substr(0, word.size() - (value ? value->size() + 1 : 0)));
        const OptionEntry* option = FindOption(ours, body, singleDash);
        // Our own table wins: a name found there is never passed on as foreign, even if the
        // foreign lists hold it too.
        const bool foreignValue = !option && Contains(foreign.withValue, body);
        const bool foreignFlag = !option && Contains(foreign.flags, body);
        if (!option && !foreignValue && !foreignFlag) {
            problem = "unknown option " + QuotedName(typed);
            return std::nullopt;
        }
        // The long name stands for both spellings, so an option given once by its short name and
        // once by its long one is caught as given twice.
        const std::string canonical = option ? option->name : std::string(body);
        if (Contains(seen, canonical)) {
            problem = typed + " is given twice";
            return std::nullopt;
        }
        seen.push_back(canonical);
        const bool takesValue = option ? option->valueName != nullptr : foreignValue;
        if (!takesValue && value) {
            problem = typed + " takes no value";
            return std::nullopt;
        }
        if (takesValue && !value) {
            // The bound is tested before argv[i + 1] is read. Only names known to either program
            // block a value; an unknown word such as "--x" is taken as the value.
            if (i + 1 >= argc || IsOptionWord(argv[i + 1], ours, foreign)) {
                problem = typed + " needs a value"
                    + (option ? " (" + std::string(option->valueName) + ")" : std::string());
                return std::nullopt;
            }
            // Advancing i consumes the value, so the loop does not read it again as an option.
            value = argv[++i];
        }
        if (option) {
            words.ours.emplace_back(option, value.value_or(std::string()));
        } else {
            // One dash whatever was typed: "--platform=x" becomes the two words "-platform" and
            // "x".
            words.foreign.push_back("-" + canonical);
            if (value)
                words.foreign.push_back(*value);
        }
    }
    return words;
}

// Without an application object QCommandLineParser cannot know the
// program's name and writes a placeholder in its place.
std::string OptionsHelp(
    std::string_view programName, std::string_view description, std::span<const OptionEntry> ours)
{
    QCommandLineParser parser;
    // The size is passed because a string_view need not end in a null character.
    parser.setApplicationDescription(
        QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())));
    for (const OptionEntry& option : ours) {
        QStringList names;
        if (option.shortName)
            names << QString::fromLatin1(option.shortName);
        names << QString::fromLatin1(option.name);
        parser.addOption(QCommandLineOption(names, QString::fromUtf8(option.help),
            option.valueName ? QString::fromLatin1(option.valueName) : QString()));
    }
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"),
        QString::fromUtf8(programName.data(), static_cast<qsizetype>(programName.size())));
    return text.toStdString();
}
