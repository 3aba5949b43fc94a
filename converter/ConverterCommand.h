#pragma once
// The command zqv-convert: its options, its messages and its exit status.

#include "platform/runtime/ExitStatus.h"

#include <atomic>
#include <ostream>

// Runs the command with the arguments argv[1..argc-1]: results go to `out`, messages to `err`. With
// `terminal`, a file that takes more than a second shows its progress on `err`. Once `stop` is true, the
// file being converted is left as it was (unless its renames have begun) and no further file is done.
// Returns ExitDone when every file was converted, previewed or restored; ExitFailed when a file failed or
// was refused, or with --dry-run would be (the others were still done), when the run was stopped, or when
// `out` or `err` could not be written; ExitUsage when the command line was wrong. `input` is the
// descriptor of the standard input, which the file name "-" converts to `out`, as does a call without
// files while it is not a terminal; -1 where there is none. `readerGone`, where given, is set once the
// reader of `out` went away, which the message on a failed write then says.
int RunConverter(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
                 const std::atomic<bool>& stop, int input = -1,
                 const std::atomic<bool>* readerGone = nullptr);
