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
    {
        // Read before the display is opened: help, the version and a wrong option need none.
        const QCoreApplication core(argc, argv);
        commandLine = ParseCommandLine({argv, argv + argc});
    }
    if (!commandLine)
        return ExitUsage;
    TApplication application(argc, argv);
    InitializeUnits();
    Application().SetTitle(ApplicationTitle());
    const TCodePagePair* pair = ChooseCodePages(*commandLine);
    if (pair == nullptr)
        return ExitUsage;
    TFrmMain* form = nullptr;
    try {
        form = Application().CreateForm<TFrmMain>(*pair);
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
