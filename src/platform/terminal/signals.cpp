// Signal handlers: flags and a self-pipe for the loop, a terminal restore for fatal signals.
#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Present only when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace machine {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
constexpr int kEventSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kTerminateSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_restore_armed = 0;
int g_pipe[2] = {-1, -1};
TerminalRestore g_restore;
struct sigaction g_previous[NSIG];
bool g_saved[NSIG] = {};
bool g_installed = false;

// An alternate stack, so that a stack overflow still reaches the fatal handler (used only
// when nobody, such as a sanitizer runtime, has set one up already).
alignas(16) char g_alt_stack[64 * 1024];

void wake() {
    const int saved = errno;
    if (g_pipe[1] >= 0) {
        const char byte = 0;
        ssize_t ignored = write(g_pipe[1], &byte, 1);  // a full pipe already wakes the loop
        (void)ignored;
    }
    errno = saved;
}

void restore_terminal_now(bool leave_screen = true) {
    if (!g_restore_armed) return;
    g_restore_armed = 0;
    const int saved = errno;
    const size_t length = leave_screen ? g_restore.length : g_restore.length_keeping_screen;
    if (length) {
        ssize_t ignored = write(g_restore.fd, g_restore.sequence, length);
        (void)ignored;
    }
    if (g_restore.have_mode) tcsetattr(g_restore.fd, TCSANOW, &g_restore.mode);
    errno = saved;
}

void on_sanitizer_death() { restore_terminal_now(false); }

void put_back_handler(int sig) {
    if (g_saved[sig]) {
        struct sigaction previous = g_previous[sig];
        if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
        sigaction(sig, &previous, nullptr);
    } else {
        signal(sig, SIG_DFL);
    }
}

void on_event(int sig) {
    if (sig == SIGWINCH) g_resized = 1;
    if (sig == SIGTSTP) g_suspend = 1;
    if (sig == SIGCONT) g_resumed = 1;
    g_pending = 1;
    wake();
}

void on_terminate(int sig) {
    if (g_terminate) {
        // Asked twice: the loop has not ended the run, so end it here.
        restore_terminal_now();
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_terminate = sig;
    g_pending = 1;
    wake();
}

void on_fatal(int sig, siginfo_t* info, void*) {
    restore_terminal_now();
    put_back_handler(sig);
    // A fault raised by an instruction recurs when the handler returns, now reaching the
    // previous handler with its true address; a signal sent by kill() or abort() is raised
    // again (it is blocked here and arrives as soon as the handler returns).
    const bool fault = info && info->si_code > 0 &&
                       (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
    if (!fault) raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_saved[sig] = sigaction(sig, &action, &g_previous[sig]) == 0;
}

void install_fatal(int sig) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    g_saved[sig] = sigaction(sig, &action, &g_previous[sig]) == 0;
}

void set_up_alt_stack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    stack_t ours{};
    ours.ss_sp = g_alt_stack;
    ours.ss_size = sizeof g_alt_stack;
    sigaltstack(&ours, nullptr);
}

}  // namespace

bool signals_install(std::string& error) {
    if (g_installed) return true;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    g_pending = g_resized = g_suspend = g_resumed = g_terminate = 0;
    set_up_alt_stack();
    for (int sig : kEventSignals) install(sig, on_event);
    for (int sig : kTerminateSignals) install(sig, on_terminate);
    for (int sig : kFatalSignals) install_fatal(sig);
    signal(SIGPIPE, SIG_IGN);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_sanitizer_death);
    g_installed = true;
    return true;
}

void signals_remove() {
    if (!g_installed) return;
    g_restore_armed = 0;
    for (int sig : kEventSignals) put_back_handler(sig);
    for (int sig : kTerminateSignals) put_back_handler(sig);
    for (int sig : kFatalSignals) put_back_handler(sig);
    for (bool& saved : g_saved) saved = false;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_installed = false;
}

void signals_set_restore(const TerminalRestore& restore) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    g_restore_armed = 0;
    g_restore = restore;
    if (g_restore.length > sizeof g_restore.sequence) g_restore.length = sizeof g_restore.sequence;
    if (g_restore.length_keeping_screen > g_restore.length)
        g_restore.length_keeping_screen = g_restore.length;
    g_restore_armed = restore.fd >= 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

int signals_wake_fd() { return g_pipe[0]; }

bool signals_pending() { return g_pending != 0; }

int signals_end_requested() { return g_terminate; }

SignalEvents signals_take() {
    SignalEvents events;
    if (g_pipe[0] >= 0) {
        char drain[64];
        while (read(g_pipe[0], drain, sizeof drain) > 0) {}
    }
    g_pending = 0;
    events.resized = g_resized;
    events.suspend = g_suspend;
    events.resumed = g_resumed;
    events.terminate = g_terminate;
    g_resized = g_suspend = g_resumed = 0;
    // The termination request stays set: a second one ends the process at once.
    return events;
}

void signals_stop_self() {
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp, old;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &old);
    raise(SIGTSTP);  // the process stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    g_resumed = 0;  // the SIGCONT that ended this stop: the caller resumes anyway
}

}  // namespace machine
