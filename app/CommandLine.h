#pragma once
// The program's command line: ZQVBrantel [--code-pages ANSI/OEM] [--line-ends=crlf|lf] [FILE|FOLDER]...

#include "engine/CharSetMapping.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/CodePages.h"

#include <optional>
#include <vector>

struct TCommandLine
{
    AnsiString CodePages; // "ANSI/OEM" as given, empty without the option
    TLineEnds LineEnds = TLineEnds::CrLf;
    std::vector<AnsiString> Paths; // the files and folders named, as bytes
};

// Reads the arguments as bytes, as the program received them (the program's name first), leaving Qt's own
// options (-platform NAME, -style NAME, -reverse ...) to the application object, so that it can run before
// the display is opened. --help and --version answer and end the program with ExitDone, as Qt's parser
// does; an unknown option, a missing value or a wrong one is told on stderr and gives no command line.
std::optional<TCommandLine> ParseCommandLine(const std::vector<AnsiString>& arguments);

// The pair of this run, which the option, else ZQV_CODE_PAGES, else the locale chooses. A refused choice is
// told on stderr, its message left in `refusal`, and null is returned: nothing may be converted then. Needs
// no display, so that the refusal is told without one.
const TCodePagePair* ChooseCodePages(const TCommandLine& commandLine, AnsiString& refusal);
