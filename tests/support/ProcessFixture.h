#pragma once
// Programs run by the tests as a user runs them: a separate process with its own standard streams.

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

// Starts the program `arguments[0]` (a path, or a name found on PATH) with these arguments and the
// environment of the tests. Its standard output and error go to the files named (created or emptied), or
// stay closed where the name is "closed". Answers its process id; raises std::runtime_error when it does
// not start.
inline pid_t StartProcess(std::vector<std::string> arguments, const std::string& output = "/dev/null",
                          const std::string& errors = "/dev/null")
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [descriptor, target] :
         {std::pair(STDOUT_FILENO, output), std::pair(STDERR_FILENO, errors)}) {
        if (target == "closed")
            posix_spawn_file_actions_addclose(&actions, descriptor);
        else
            posix_spawn_file_actions_addopen(&actions, descriptor, target.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return child;
}
