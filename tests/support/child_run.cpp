/*
 * Forks in the constructor and ends the child there through _exit, so only the parent goes on to
 * use the object. Once wait() sets ended_, kill() and the destructor send that pid nothing.
 */
#include "support/child_run.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

ChildRun::ChildRun(const std::function<int()>& body, unsigned hang_seconds) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (hang_seconds > 0) alarm(hang_seconds);
    int status = 125;
    try {
        status = body();
    } catch (...) {
        status = 124;  // the body threw: never back into the parent's test
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent, whose pending output
    // could otherwise appear twice.
    _exit(status);
}

ChildRun::~ChildRun() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

std::string ChildRun::wait() {
    if (pid_ <= 0) return "no fork";
    int status = 0;
    pid_t waited;
    // A caught signal can interrupt the wait while the child still runs.
    do waited = waitpid(pid_, &status, 0);
    while (waited < 0 && errno == EINTR);
    ended_ = true;
    if (waited != pid_) return "lost the child";
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "hung"
                                           : "killed by signal " + std::to_string(WTERMSIG(status));
    exit_status_ = WEXITSTATUS(status);
    return exit_status_ == 0 ? "" : "exit " + std::to_string(exit_status_);
}

void ChildRun::kill(int signal_number) {
    if (pid_ > 0 && !ended_) ::kill(pid_, signal_number);
}
