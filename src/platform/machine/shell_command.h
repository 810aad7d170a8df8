// A print command started through /bin/sh -c with a given descriptor on its standard input,
// its standard output and error on /dev/null and no other descriptor of the program; its
// signals the defaults, none held back, in a session of its own away from the terminal; the
// one way every print command (the text printer's and the sheet printer's) is started.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace machine {

// The command's process, or -1 (with errno) when it could not be started: `stdin_fd` on its
// standard input, `stderr_fd` (or /dev/null when negative) on its standard error, the
// program's environment less shell_command_environment()'s hidden variables.
pid_t shell_command_spawn(const std::string& command, int stdin_fd, int stderr_fd);
// The same with its standard error on /dev/null.
pid_t shell_command_start(const std::string& command, int stdin_fd);

// The environment every print command gets: the program's, without the list server's
// connection string and password (PENROSTER_STORE, PGPASSWORD). Null-terminated.
std::vector<char*> shell_command_environment();

// Waits up to `wait_ms` for the command to exit: 1 when it exited with status 0, 0 when it
// failed (another status, a signal), -1 when it is still running. `status`, when given, gets
// waitpid's status of an ended command.
int shell_command_wait(pid_t pid, int wait_ms, int* status = nullptr);

}  // namespace machine
