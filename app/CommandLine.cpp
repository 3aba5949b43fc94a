#include "app/CommandLine.h"

#include "platform/gui/Application.h"
#include "platform/runtime/CodePages.h"
#include "zqv_version.h"

#include "platform/runtime/ExitStatus.h"

#include <QCommandLineParser>
#include <algorithm>
#include <iostream>

bool AsksForHelpOrVersion(const std::vector<AnsiString>& arguments)
{
    static const char* const options[] = {"-h", "-?", "--help", "--help-all", "-v", "--version"};
    return std::any_of(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(),
                       [](const AnsiString& argument) {
                           return std::find(std::begin(options), std::end(options), argument) !=
                                  std::end(options);
                       });
}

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
        QStringLiteral("The code pages to convert between, such as 1251/866 or UTF-8/866; without it "
                       "ZQV_CODE_PAGES, "
                       "else the locale, chooses them."),
        QStringLiteral("ANSI/OEM"));
    parser.addOption(codePages);
    parser.addPositionalArgument(
        QStringLiteral("FILE|FOLDER"),
        QStringLiteral("Starts in the folder of the first one with the files named there selected."),
        QStringLiteral("[FILE|FOLDER...]"));
    if (!parser.parse(texts)) {
        std::cerr << qPrintable(QCoreApplication::applicationName()) << ": " << qPrintable(parser.errorText())
                  << "\nTry '" << qPrintable(QCoreApplication::applicationName()) << " --help'." << std::endl;
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(ExitDone);

    TCommandLine commandLine;
    commandLine.CodePages = parser.value(codePages).toLatin1().toStdString();
    for (const QString& path : parser.positionalArguments())
        commandLine.Paths.push_back(path.toLatin1().toStdString());
    return commandLine;
}

bool ApplyCodePages(const TCommandLine& commandLine)
{
    try {
        SetSystemCodePagePair(ChooseCodePagePair(commandLine.CodePages));
        return true;
    } catch (const ECodePageError& e) {
        std::cerr << e.what() << std::endl;
        Application().HandleException();
        return false;
    }
}
