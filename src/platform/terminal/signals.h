// Signals while the terminal is in the program's hands.
//
// Invariants:
//  1. Handlers only set a flag and write a byte to the self-pipe; the host's loop does the work
//     (resize, suspend, resume, ending the run) when it sees them.
//  2. The one exception is a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT,
//     SIGTRAP, SIGSYS) or a second termination signal: the handler puts the terminal back with
//     write() and tcsetattr() only (both async-signal-safe), restores the handler found at
//     install time and lets the signal take its course, so sanitizer reports still appear.
//  3. A sanitizer that ends the process after its report (no signal involved) has its death
//     callback put back the terminal's mode, but not leave the alternate screen: the report
//     it has just written there stays readable.
//  4. SIGPIPE is ignored from install on: a print command that exits early is an I/O error,
//     not the end of the program.
#pragma once
#include <termios.h>

#include <cstddef>
#include <string>

namespace machine {

// What the fatal-signal path writes and sets to leave the terminal as it was found.
struct TerminalRestore {
    int fd = -1;
    bool have_mode = false;
    termios mode{};           // the terminal's mode when the program started
    char sequence[256] = {};  // plain attributes, the cursor shown, the alternate screen left
    size_t length = 0;
    size_t length_keeping_screen = 0;  // the part before leaving the alternate screen
};

struct SignalEvents {
    bool resized = false;  // SIGWINCH
    bool suspend = false;  // SIGTSTP (Ctrl+Z)
    bool resumed = false;  // SIGCONT
    int terminate = 0;     // SIGTERM, SIGHUP or SIGINT: the signal number, else 0
};

// Installs the handlers and the self-pipe. False with a message when the pipe cannot be made.
bool signals_install(std::string& error);
// Puts back the handlers found at install time and closes the pipe.
void signals_remove();
// Arms (or, with fd < 0, disarms) the fatal-signal restore.
void signals_set_restore(const TerminalRestore& restore);
// The self-pipe's read end: readable when a signal came.
int signals_wake_fd();
// True when a signal came since the last signals_take(): cheap enough for every service call.
bool signals_pending();
// The termination signal (SIGTERM, SIGHUP, SIGINT) that came, or 0; it stays until the process
// ends, whoever took the events.
int signals_end_requested();
// Empties the self-pipe and returns (and clears) what came.
SignalEvents signals_take();
// Stops the process as Ctrl+Z does (the default action of SIGTSTP); returns once continued.
void signals_stop_self();

}  // namespace machine
