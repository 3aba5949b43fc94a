#include "converter/ConverterCommand.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

// Set by Ctrl+C, a closed terminal, a closed pipe or another request to end: the conversion then stops
// between pieces of its work and removes its temporary file, instead of dying and leaving that file in the
// way of the next run.
std::atomic<bool> Stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Set, with Stop, by SIGPIPE: a write to the standard output failed because its reader went away.
std::atomic<bool> ReaderGone{false};

void RequestStop(int)
{
    Stop = true;
}

void NoteReaderGone(int)
{
    ReaderGone = true;
    Stop = true;
}

// The signals whose default action would end the program in the middle of a file.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

void HandleStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // A second request ends the program at once.
    action.sa_flags = SA_RESETHAND;
    for (const int signal : StopSignals)
        sigaction(signal, &action, nullptr);
    // A reader that went away raises SIGPIPE again at every write that follows: each only repeats the
    // request, and the write fails with EPIPE, which the run reports.
    action.sa_handler = NoteReaderGone;
    action.sa_flags = 0;
    sigaction(SIGPIPE, &action, nullptr);
}

// A standard descriptor that the caller closed is held on /dev/null, opened for the other direction, so
// that it stays as unusable as it was (writing standard output still fails) while no file that the
// conversion opens can take its number and receive what is meant for the terminal.
void HoldClosedStandardDescriptors()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1)
            continue;
        const int held = open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != descriptor) {
            dup2(held, descriptor);
            close(held);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A closed standard input is no input, though it is held open on /dev/null.
    const bool inputOpen = fcntl(STDIN_FILENO, F_GETFD) != -1;
    HoldClosedStandardDescriptors();
    HandleStopSignals();
    return RunConverter(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, Stop,
                        inputOpen ? STDIN_FILENO : -1, &ReaderGone);
}
