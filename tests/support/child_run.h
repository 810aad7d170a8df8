// A run of the program, or a piece of it, in a child process of the test: another run beside
// the test's own (two runs on one list, a writer holding a list open), or one that may crash,
// hang or be killed. The child runs `body` and exits with what it returns; it never comes back
// into the test framework. The test waits for its end and reads it in words.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

class ChildRun {
public:
    // Starts the child. With `hang_seconds`, an alarm ends a child that runs longer ("hung").
    explicit ChildRun(const std::function<int()>& body, unsigned hang_seconds = 0);
    // A child still running is killed and its end waited for.
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // False when the fork failed.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits for the child's end: "" when it exited with status 0, else "exit N", "hung",
    // "killed by signal N", "lost the child" or "no fork".
    std::string wait();
    // After wait(): the child's exit status, or -1 when it did not exit by itself.
    int exit_status() const { return exit_status_; }
    // Sends it a signal (SIGKILL unless told otherwise).
    void kill(int signal_number = 9);

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exit_status_ = -1;
};
