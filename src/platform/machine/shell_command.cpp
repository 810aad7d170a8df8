// Starting a print command and waiting for its exit.
#include "platform/machine/shell_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace machine {

pid_t shell_command_start(const std::string& command, int stdin_fd) {
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return -1;
    std::string text = command;
    char shell_name[] = "sh";
    char dash_c[] = "-c";
    char* argv[] = {shell_name, dash_c, text.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    pid_t pid = -1;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        ::close(null_fd);
        return -1;
    }
    if (posix_spawnattr_init(&attributes) == 0) {
        sigset_t every, none;
        sigfillset(&every);
        sigdelset(&every, SIGKILL);
        sigdelset(&every, SIGSTOP);
        sigemptyset(&none);
        const bool ready =
            posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, null_fd, 1) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, null_fd, 2) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &every) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSID) == 0;
        const int spawned =
            ready ? posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ) : EINVAL;
        if (spawned != 0) {
            pid = -1;
            errno = spawned;
        }
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(null_fd);
    return pid;
}

int shell_command_wait(pid_t pid, int wait_ms, int* status_out) {
    const struct timespec step = {0, 2 * 1000 * 1000};
    for (int waited = 0;; waited += 2) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (status_out) *status_out = status;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        if (r < 0) return 0;
        if (waited >= wait_ms) return -1;
        nanosleep(&step, nullptr);
    }
}

}  // namespace machine
