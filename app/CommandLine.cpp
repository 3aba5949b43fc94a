/*
 * Turns the raw argument bytes into a TCommandLine and the code page pair for the run.
 * ParseCommandLine widens each argument to text, drops the options meant for Qt's application
 * object, and gives the rest to QCommandLineParser, whose values go back to bytes on the way out.
 * ChooseCodePages then takes the parsed CodePages and looks up the pair, turning a refusal into a
 * message and null. Both report errors on stderr and leave it to the caller to stop.
 */
#include "app/CommandLine.h"

#include "zqv_version.h"

#include "platform/runtime/ExitStatus.h"

#include <QCommandLineParser>
#include <algorithm>
#include <iostream>

namespace {

// The options that Qt's application object takes for itself (QGuiApplication, QApplication, the X11
// platform), written with one dash or two; those with a value take it as the next argument or after "=".
const char* const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "qwindowicon",
                                          "qwindowtitle",
                                          "session",
                                          "display",
                                          "geometry",
                                          "title",
                                          "icon",
                                          "name",
                                          "visual",
                                          "style",
                                          "stylesheet",
                                          "qmljsdebugger"};
const char* const QtFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// The arguments without Qt's own options, as the application object leaves them.
QStringList WithoutQtOptions(const QStringList& arguments)
{
    // Strips one or two dashes and, for options with a value, all from the first "=":
    // "--style=fusion" is compared as "style". A lone "-" gives an empty name, matches nothing and
    // is kept.
    const auto named = [](const QString& argument, const auto& names, bool withValue) {
        if (!argument.startsWith(u'-'))
            return false;
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (withValue)
            name = name.section(u'=', 0, 0);
        return std::any_of(std::begin(names), std::end(names),
                           [&name](const char* option) { return name == QLatin1String(option); });
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i > 0 && named(argument, QtOptionsWithValue, true)) {
            // "-style fusion" takes two arguments, "-style=fusion" one. If the value is missing at
            // the end, the extra step merely ends the loop.
            if (!argument.contains(u'='))
                ++i;
            continue;
        }
        // The first argument is kept whatever it looks like, since the parser skips it as the
        // program's name.
        if (i == 0 || !named(argument, QtFlags, false))
            kept << argument;
    }
    return kept;
}

} // namespace

std::optional<TCommandLine> ParseCommandLine(const std::vector<AnsiString>& arguments)
{
    // Latin-1 maps each byte to one character and back, so a name that is not UTF-8 keeps its bytes.
    QStringList texts;
    for (const AnsiString& argument : arguments)
        texts << QString::fromLatin1(argument);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ZQVVersion::ReleaseVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts text files in place between the ANSI and OEM code pages."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption codePages(
        QStringLiteral("code-pages"),
        QStringLiteral("The code pages to convert between, such as 1251/866, 1251/UTF-8 or UTF-8/866; "
                       "without it ZQV_CODE_PAGES, else the locale, chooses them."),
        QStringLiteral("ANSI/OEM"));
    parser.addOption(codePages);
    parser.addPositionalArgument(
        QStringLiteral("FILE|FOLDER"),
        QStringLiteral("Starts in the folder of the first one with the files named there selected."),
        QStringLiteral("[FILE|FOLDER...]"));
    // Unlike process(), parse() neither exits on an error nor acts on the built-in options, so
    // both are handled here. An error comes first: --help beside an unknown option gives the
    // error.
    if (!parser.parse(WithoutQtOptions(texts))) {
        std::cerr << qPrintable(QCoreApplication::applicationName()) << ": " << qPrintable(parser.errorText())
                  << "\nTry '" << qPrintable(QCoreApplication::applicationName()) << " --help'." << std::endl;
        return std::nullopt;
    }
    // Neither showVersion nor showHelp returns; with both options given, the version is shown.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(ExitDone);

    TCommandLine commandLine;
    // Undoes fromLatin1: U+00CF becomes the byte 0xCF again, where UTF-8 would give two bytes.
    commandLine.CodePages = parser.value(codePages).toLatin1().toStdString();
    for (const QString& path : parser.positionalArguments())
        commandLine.Paths.push_back(path.toLatin1().toStdString());
    return commandLine;
}

const TCodePagePair* ChooseCodePages(const TCommandLine& commandLine, AnsiString& refusal)
{
    try {
        return &ChooseCodePagePair(commandLine.CodePages);
    } catch (const ECodePageError& e) {
        // Only ECodePageError counts as a refusal; other exceptions pass to the caller. On success
        // `refusal` is left untouched.
        refusal = e.what();
        std::cerr << refusal << std::endl;
        return nullptr;
    }
}
