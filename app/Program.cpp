#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/Main.h"
#include "app/Units.h"
#include "zqv_version.h"

#include "platform/gui/Application.h"
#include "platform/runtime/ExitStatus.h"

#include <QTimer>

QString ApplicationTitle()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ZQVVersion::ProductName),
                                       QLatin1String(ZQVVersion::ShortVersion));
}

int RunProgram(int& argc, char** argv)
{
    std::optional<TCommandLine> commandLine;
    const TCodePagePair* pair = nullptr;
    AnsiString refusal;
    {
        // Read before the display is opened: help, the version, a wrong option and a refused pair need none.
        const QCoreApplication core(argc, argv);
        commandLine = ParseCommandLine({argv, argv + argc});
        if (commandLine)
            pair = ChooseCodePages(*commandLine, refusal);
    }
    if (!commandLine)
        return ExitUsage;
    if (pair == nullptr) {
        ShowStartMessage(argc, argv, ApplicationTitle(), QString::fromLocal8Bit(refusal), ExitUsage);
        return ExitUsage;
    }
    TApplication application(argc, argv);
    InitializeUnits();
    Application().SetTitle(ApplicationTitle());
    TFrmMain* form = nullptr;
    try {
        form = Application().CreateForm<TFrmMain>(*pair, nullptr, commandLine->LineEnds);
    } catch (...) {
        // No loop runs yet to show it; a window that cannot be built ends the program with its message.
        Application().HandleException();
        return ExitFailed;
    }
    // Once the window is on screen, so that a message about a name stands over it.
    if (!commandLine->Paths.empty())
        QTimer::singleShot(
            0, form, [form, &commandLine] { CallFromQt([&] { form->OpenFiles(commandLine->Paths); }); });
    Application().Run();
    return ExitDone;
}
