#pragma once
// The command zqv-convert: its options, its messages and its exit status.

#include <ostream>

enum : int {
    kExitDone = 0,       // every file converted, previewed or restored
    kExitFileFailed = 1, // a file failed or was refused; the others were still done
    kExitUsage = 2,      // the command line was wrong; nothing was done
};

// Runs the command with the arguments argv[1..argc-1]: results go to `out`, messages to `err`. With
// `terminal`, a file that takes more than a second shows its progress on `err`.
int RunConverter(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal);
