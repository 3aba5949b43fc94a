#include "converter/ConverterCommand.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

// Set by Ctrl+C or a termination request: the conversion then stops between pieces of its copy and
// removes its temporary file, instead of dying and leaving that file in the way of the next run.
std::atomic<bool> Stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestStop(int)
{
    Stop = true;
}

} // namespace

int main(int argc, char** argv)
{
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    // A second request ends the program at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return RunConverter(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, Stop, STDIN_FILENO);
}
