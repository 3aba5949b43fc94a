#include "app/CommandLine.h"

#include "platform/gui/Application.h"
#include "platform/runtime/CodePages.h"
#include "zqv_version.h"

#include <QCommandLineParser>
#include <iostream>

TCommandLine ParseCommandLine(const std::vector<AnsiString>& arguments)
{
    // Latin-1 maps each byte to one character and back, so a name that is not UTF-8 keeps its bytes.
    QStringList texts;
    for (const AnsiString& argument : arguments)
        texts << QString::fromLatin1(argument);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ZQVVersion::ProductVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts text files in place between the ANSI and OEM code pages."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption codePages(
        QStringLiteral("code-pages"),
        QStringLiteral("The code pages to convert between, such as 1251/866; without it ZQV_CODE_PAGES, "
                       "else the locale, chooses them."),
        QStringLiteral("ANSI/OEM"));
    parser.addOption(codePages);
    parser.addPositionalArgument(
        QStringLiteral("FILE|FOLDER"),
        QStringLiteral("Starts in the folder of the first one with the files named there selected."),
        QStringLiteral("[FILE|FOLDER...]"));
    parser.process(texts);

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
