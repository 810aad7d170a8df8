// Starting a print command and waiting for its exit.
#include "platform/machine/shell_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <vector>

// Runs a print command as a child /bin/sh and polls for its end. shell_command_spawn filters the
// environment, describes the child's descriptors, signals and session to posix_spawn, and returns
// the pid. The caller passes that pid to shell_command_wait, which also reaps the child once it
// has ended.
extern char** environ;

namespace machine {

namespace {

// What a print command must never see of the program's environment: the list server's
// connection string and password.
constexpr const char* kHiddenFromCommands[] = {"PENROSTER_STORE", "PGPASSWORD"};

}  // namespace

// The pointers are environ's own strings, not copies, so the list holds only while the environment
// stays unchanged.
std::vector<char*> shell_command_environment() {
    std::vector<char*> kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        bool hidden = false;
        for (const char* name : kHiddenFromCommands) {
            const size_t length = std::strlen(name);
            // The '=' must follow the name directly: "PGPASSWORD=x" is dropped, while
            // "PGPASSWORDS=x" is kept.
            if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') hidden = true;
        }
        if (!hidden) kept.push_back(*entry);
    }
    kept.push_back(nullptr);
    return kept;
}

pid_t shell_command_spawn(const std::string& command, int stdin_fd, int stderr_fd) {
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return -1;
    // argv takes writable strings, so the command is copied; the copy has to live until
    // posix_spawn returns.
    std::string text = command;
    char shell_name[] = "sh";
    char dash_c[] = "-c";
    char* argv[] = {shell_name, dash_c, text.data(), nullptr};
    std::vector<char*> environment = shell_command_environment();
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    pid_t pid = -1;
    int error = posix_spawn_file_actions_init(&actions);
    if (error != 0) {
        ::close(null_fd);
        errno = error;
        return -1;
    }
    error = posix_spawnattr_init(&attributes);
    if (error == 0) {
        sigset_t every, none;
        sigfillset(&every);
        // The action of SIGKILL and SIGSTOP cannot be changed, so neither belongs in the set to
        // reset.
        sigdelset(&every, SIGKILL);
        sigdelset(&every, SIGSTOP);
        sigemptyset(&none);
        // dup2 onto 0-2 clears close-on-exec there; every descriptor from 3 on is closed.
        const bool ready =
            posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, null_fd, 1) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, stderr_fd >= 0 ? stderr_fd : null_fd, 2) ==
                0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &every) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSID) == 0;
        // posix_spawn returns its error number; a setup step that fails is reported as ENOMEM,
        // whichever it was.
        error = ready
                    ? posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environment.data())
                    : ENOMEM;
        if (error != 0) pid = -1;
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(null_fd);
    // Set last, because the cleanup calls above may overwrite errno.
    if (pid < 0) errno = error != 0 ? error : ENOMEM;
    return pid;
}

pid_t shell_command_start(const std::string& command, int stdin_fd) {
    return shell_command_spawn(command, stdin_fd, -1);
}

// Time is counted in 2 ms steps, not read from a clock: a wait_ms of 5 polls at 0, 2, 4 and 6 and
// then answers -1, and 0 polls just once.
int shell_command_wait(pid_t pid, int wait_ms, int* status_out) {
    const struct timespec step = {0, 2 * 1000 * 1000};
    for (int waited = 0;; waited += 2) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (status_out) *status_out = status;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        // A waitpid error, such as a pid already reaped, counts as failed and leaves status_out
        // untouched.
        if (r < 0) return 0;
        if (waited >= wait_ms) return -1;
        nanosleep(&step, nullptr);
    }
}

}  // namespace machine
