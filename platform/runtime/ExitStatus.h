#pragma once
// The exit statuses of the programs, the same for the window program and the command, so that scripts
// that start either can tell a refused command line from a failed run.

enum : int {
    ExitDone = 0,   // the run did all it was asked
    ExitFailed = 1, // the run failed or was stopped, in part or whole
    ExitUsage = 2,  // the command line was refused; nothing was done
};
