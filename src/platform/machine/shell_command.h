// A print command started through /bin/sh -c with a given descriptor on its standard input,
// its standard output and error on /dev/null and no other descriptor of the program; its
// signals the defaults, none held back, in a session of its own away from the terminal.
#pragma once
#include <sys/types.h>

#include <string>

namespace machine {

// The command's process, or -1 when it could not be started.
pid_t shell_command_start(const std::string& command, int stdin_fd);

// Waits up to `wait_ms` for the command to exit: 1 when it exited with status 0, 0 when it
// failed (another status, a signal), -1 when it is still running. `status`, when given, gets
// waitpid's status of an ended command.
int shell_command_wait(pid_t pid, int wait_ms, int* status = nullptr);

}  // namespace machine
