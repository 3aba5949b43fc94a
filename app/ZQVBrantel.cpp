// ZQV Brantel: converts text files in place between the ANSI and OEM character sets.

#include "Main.h"
#include "Units.h"

#include "platform/gui/Application.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    InitializeUnits();
    Application().SetTitle(QStringLiteral("ZQV Brantel 1.1"));
    try {
        Application().CreateForm<TFrmMain>();
    } catch (...) {
        // No loop runs yet to show it; a window that cannot be built ends the program with its message.
        Application().HandleException();
        return 1;
    }
    Application().Run();
    return 0;
}
