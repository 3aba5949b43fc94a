#pragma once
// The command zqv-convert: its options, its messages and its exit status.

#include <atomic>
#include <ostream>

enum : int {
    ExitDone = 0,       // every file converted, previewed or restored
    ExitFileFailed = 1, // a file failed or was refused (the others were still done), or the run was stopped
    ExitUsage = 2,      // the command line was wrong; nothing was done
};

// Runs the command with the arguments argv[1..argc-1]: results go to `out`, messages to `err`. With
// `terminal`, a file that takes more than a second shows its progress on `err`. Once `stop` is true, the
// file being converted is left as it was (unless its renames have begun) and no further file is done.
int RunConverter(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
                 const std::atomic<bool>& stop);
