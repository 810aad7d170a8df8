// The parallel printer ports and the BIOS printer service (INT 17h).
//
// Port 0 goes to one target: a file (LPT1.PRN in the program's directory unless
// PENROSTER_PRINTER names another), or "|command", a print command that each job is piped to.
// Ports 1 and 2 exist and are off line; a higher port does not exist.
//
// Invariants:
//  1. Bytes sent are held in `pending` and written in order; a byte is dropped only when the
//     target cannot be opened, its job has failed, or kMaxPending bytes already wait.
//  2. The status byte is kPrinterReady unless the target has a fault: 08h when it cannot be
//     opened or written (or the job's command died or exited non-zero), 20h when the disk is
//     full, 01h when the command has taken no bytes for kPipeTimeoutMs. A status read first
//     writes what is pending when a fault stands, when kFlushAt bytes wait, or when nothing
//     was written for kStatusFlushMs, so a full disk shows within a few kilobytes or
//     milliseconds, while a label job that asks before every label costs no write each time.
//  3. A job's command runs through /bin/sh -c with the bytes on its standard input, standard
//     output and error on /dev/null and no other descriptor; the bytes never reach its command
//     line. The job ends when the printer goes quiet while the program waits for a key
//     (printer_idle) and at printer_shutdown: its input is closed and its exit waited for
//     at most kJobEndWaitMs (kShutdownWaitMs at exit), once; a command that exits non-zero
//     makes the next status read say 08h. It runs in a session of its own, away from the
//     terminal, so a command still running says nothing on the screen.
//  4. A file without any write permission bit is a printer that is not ready, whoever runs the
//     program.
//  5. A target that is not a regular file (a FIFO, a device) is written without blocking, as a
//     command's pipe is: a reader that stops reading is a time-out, one that has gone away an
//     I/O error, and the next byte or status read opens the target again.
#include "platform/machine/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/host_files.h"
#include "platform/machine/interrupts.h"

extern char** environ;

namespace machine {
namespace {

constexpr const char* kSpoolName = "LPT1.PRN";
constexpr size_t kFlushAt = 4096;
constexpr size_t kMaxPending = 64 * 1024;
constexpr int kStatusFlushMs = 50;
// A command that takes no bytes for this long is a printer that is not ready (time-out).
constexpr int kPipeTimeoutMs = 3000;
// Ending a job: how long its last bytes and its command's exit are waited for in all, at a key
// wait and at exit. A command still running after that is let go and not waited for again.
constexpr int kJobEndWaitMs = 500;
constexpr int kShutdownWaitMs = 900;

struct PrinterState {
    bool command = false;       // target is "|command"
    bool stream = false;        // the open target is a FIFO or a device (invariant 5)
    std::string target;         // the file path ("" = LPT1.PRN in home) or the command
    std::string pending;        // bytes sent and not yet written
    int fd = -1;                // the open file, or the pipe to the running job
    pid_t job = -1;             // the running job's command
    uint8_t fault = 0;          // 0, or the fault bits of invariant 2
    bool open_failed = false;   // the last open failed; sends do not retry until a status read
    bool reported = false;      // a status read has already told of this job's fault
    bool failed_job = false;    // an ended job failed unseen: the next status read says 08h
    int64_t last_write_ms = 0;  // when pending bytes were last handed to the target
    struct Ending {
        pid_t pid;
        bool reported;  // its failure was told while it ran
    };
    std::vector<Ending> ending;  // commands of ended jobs that had not exited yet
};

PrinterState& printer() {
    static PrinterState state;
    return state;
}

int64_t real_now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void real_wait_writable(int fd, int ms) {
    struct pollfd waiting = {fd, POLLOUT, 0};
    poll(&waiting, 1, ms);
}

void real_pause(int ms) {
    const struct timespec step = {ms / 1000, (ms % 1000) * 1000L * 1000L};
    nanosleep(&step, nullptr);
}

constexpr PrinterClock kRealClock = {real_now_ms, real_wait_writable, real_pause};
const PrinterClock* printer_clock = &kRealClock;

int64_t now_ms() { return printer_clock->now_ms(); }

// Writes to the pipe with SIGPIPE held back, so a command that has gone away gives EPIPE and
// never kills the program, whatever the disposition of SIGPIPE.
ssize_t write_to_pipe(int fd, const char* bytes, size_t count) {
    sigset_t pipe_only, old_mask, pending_before;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigpending(&pending_before);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
    const ssize_t n = host_file_calls().write(fd, bytes, count);
    const int saved = errno;
    if (n < 0 && saved == EPIPE && !sigismember(&pending_before, SIGPIPE)) {
        const struct timespec zero {};
        sigtimedwait(&pipe_only, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    errno = saved;
    return n;
}

// Hands the pending bytes to the running job, waiting for it until `deadline`; the fault bits
// after it.
void flush_pipe(PrinterState& p, int64_t deadline) {
    size_t done = 0;
    while (done < p.pending.size()) {
        const ssize_t n = write_to_pipe(p.fd, p.pending.data() + done, p.pending.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            const int64_t left = deadline - now_ms();
            if (left <= 0) {
                p.fault = kPrinterTimeout;  // the command takes nothing: as a busy printer
                break;
            }
            printer_clock->wait_writable(p.fd, static_cast<int>(left));
            continue;
        }
        p.fault = kPrinterIoError;
        if (p.stream && n < 0 && (errno == ENOSPC || errno == EDQUOT)) {
            p.fault = kPrinterOutOfPaper;  // a device with no room: the bytes wait
            break;
        }
        if (p.stream) {
            // The reader has gone away: the target is opened again for the bytes still held.
            ::close(p.fd);
            p.fd = -1;
            break;
        }
        // The command has gone away: the rest of this job is lost.
        done = p.pending.size();
    }
    p.pending.erase(0, done);
    if (p.fault == kPrinterTimeout && p.pending.empty()) p.fault = 0;
}

void flush_file(PrinterState& p) {
    size_t written = 0;
    const bool ok = host_write_all(p.fd, p.pending.data(), p.pending.size(), written);
    p.pending.erase(0, written);
    if (ok) p.fault = 0;
    else p.fault = (errno == ENOSPC || errno == EDQUOT) ? kPrinterOutOfPaper : kPrinterIoError;
}

void flush(PrinterState& p, int64_t pipe_deadline) {
    if (p.fd < 0 || p.pending.empty()) return;
    p.last_write_ms = now_ms();
    if (p.command || p.stream) flush_pipe(p, pipe_deadline);
    else flush_file(p);
}

void flush(PrinterState& p) { flush(p, now_ms() + kPipeTimeoutMs); }

// At a status read: what is pending goes out now unless little waits and it was written lately
// (invariant 2).
void flush_for_status(PrinterState& p) {
    if (p.fault != 0 || p.pending.size() >= kFlushAt ||
        now_ms() - p.last_write_ms >= kStatusFlushMs)
        flush(p);
}

// A regular file that no one may write to (mode 444): refused even where the open would
// succeed (as root), as the store treats a list without write bits as read-only.
bool write_protected(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool open_file(PrinterState& p) {
    std::string path = p.target;
    if (path.empty()) {
        bool exists = false;
        if (dos::resolve(kSpoolName, path, exists) != 0) return false;
    }
    if (write_protected(path)) return false;
    // Not blocking on open: a FIFO nobody reads is a printer that is off line.
    const int fd = host_file_calls().open(
        path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return false;
    struct stat st {};
    p.stream = ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
    // A regular file is written whole at each flush; a FIFO or a device stays non-blocking,
    // so a reader that stops reading never holds the program (invariant 5).
    if (!p.stream) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    p.fd = fd;
    return true;
}

// Starts the job's command with a pipe on its standard input (invariant 3). The command is
// spawned, not forked: file actions put the pipe on its standard input and /dev/null on its
// output and error and close every other descriptor; its signals are the defaults, none held
// back, whatever the program ignores or blocks.
bool start_job(PrinterState& p) {
    if (p.target.empty()) return false;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return false;
    }
    std::string command = p.target;
    char shell_name[] = "sh";
    char dash_c[] = "-c";
    char* argv[] = {shell_name, dash_c, command.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool made = posix_spawn_file_actions_init(&actions) == 0;
    if (made && posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        made = false;
    }
    pid_t pid = -1;
    if (made) {
        sigset_t every, none;
        sigfillset(&every);
        sigdelset(&every, SIGKILL);
        sigdelset(&every, SIGSTOP);
        sigemptyset(&none);
        // dup2 onto 0-2 clears close-on-exec there; every descriptor from 3 on is closed.
        const bool ready =
            posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, null_fd, 1) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, null_fd, 2) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &every) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSID) == 0;
        if (ready && posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ) != 0)
            pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ::close(pipe_fds[0]);
    ::close(null_fd);
    if (pid < 0) {
        ::close(pipe_fds[1]);
        return false;
    }
    fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
    p.fd = pipe_fds[1];
    p.job = pid;
    p.fault = 0;
    return true;
}

// Reaps ended commands; the one named by `waited` (a job just ended) is waited for until
// `deadline`, the others only looked at. A failure is kept for the next status read.
void reap_ended(PrinterState& p, pid_t waited = -1, int64_t deadline = 0) {
    for (size_t i = 0; i < p.ending.size();) {
        int status = 0;
        const pid_t r = waitpid(p.ending[i].pid, &status, WNOHANG);
        if (r == 0 && p.ending[i].pid == waited && now_ms() < deadline) {
            printer_clock->pause(2);
            continue;
        }
        if (r == 0) {
            ++i;  // still running: looked at again later
            continue;
        }
        const bool failed = r > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failed && !p.ending[i].reported) p.failed_job = true;
        p.ending.erase(p.ending.begin() + static_cast<long>(i));
    }
}

// Ends the current job (or closes the file): what is pending is written first. Its bytes and
// its command's exit are waited for `wait_ms` in all.
void end_job(PrinterState& p, int wait_ms) {
    const int64_t deadline = now_ms() + wait_ms;
    const pid_t ended = p.job;
    flush(p, deadline);
    if (p.command && !p.pending.empty()) p.fault = kPrinterIoError;  // bytes the job never took
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    p.open_failed = false;
    if (p.command) {
        if (p.job > 0) {
            // Bytes lost to a command that went away count as a failed job.
            if (p.fault == kPrinterIoError && !p.reported) p.failed_job = true;
            p.ending.push_back({p.job, p.reported || p.failed_job});
        }
        p.job = -1;
        p.reported = false;
        p.pending.clear();  // a job's bytes never go to the next job's command
        p.fault = 0;
    }
    reap_ended(p, ended, deadline);
}

// Makes sure the target is open (a job is running); false with the fault set when not.
bool ensure_open(PrinterState& p) {
    if (p.fd >= 0) return true;
    const bool ok = p.command ? start_job(p) : open_file(p);
    p.open_failed = !ok;
    p.fault = ok ? 0 : kPrinterIoError;
    return ok;
}

uint8_t port0_status(PrinterState& p) { return p.fault ? p.fault : kPrinterReady; }

}  // namespace

void printer_configure(const std::string& target) {
    PrinterState& p = printer();
    end_job(p, kJobEndWaitMs);
    p = PrinterState{};
    if (!target.empty() && target[0] == '|') {
        p.command = true;
        p.target = target.substr(1);
    } else if (!target.empty() && target[0] != '/') {
        // A relative path is taken from where the program was started.
        char cwd[PATH_MAX];
        p.target = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + target : target;
    } else {
        p.target = target;
    }
}

uint8_t printer_send(int port, uint8_t byte) {
    if (port != 0) return kPrinterOffline;
    PrinterState& p = printer();
    if (p.fd < 0 && (p.open_failed || !ensure_open(p))) return port0_status(p);
    if (p.command && p.fault == kPrinterIoError) return port0_status(p);  // the job is lost
    if (p.pending.size() < kMaxPending) p.pending.push_back(static_cast<char>(byte));
    // With a fault standing, the bytes wait for the next status read or key wait to try again.
    if (p.pending.size() >= kFlushAt && p.fault == 0) flush(p);
    return port0_status(p);
}

uint8_t printer_query(int port) {
    if (port != 0) return kPrinterOffline;
    PrinterState& p = printer();
    if (p.command) {
        reap_ended(p);
        if (p.failed_job) {
            p.failed_job = false;
            return kPrinterIoError;
        }
        if (p.fd < 0) {
            const bool could_not_start = p.open_failed;
            p.open_failed = false;  // the next byte tries again
            return could_not_start ? kPrinterIoError : kPrinterReady;
        }
        flush_for_status(p);
        if (p.fault) p.reported = true;
        return port0_status(p);
    }
    if (p.fd < 0 && !ensure_open(p)) return port0_status(p);
    flush_for_status(p);
    return port0_status(p);
}

uint8_t printer_drain(int port) {
    if (port != 0) return kPrinterOffline;
    PrinterState& p = printer();
    if (p.fault == 0) flush(p);
    return printer_query(port);
}

void printer_idle() { end_job(printer(), kJobEndWaitMs); }

void printer_shutdown() { end_job(printer(), kShutdownWaitMs); }

void printer_set_clock(const PrinterClock* clock) { printer_clock = clock ? clock : &kRealClock; }

void int17_printer(Regs& regs) {
    const int port = regs.dx;
    if (port > 2) return;  // no such port: nothing answers, the registers stay as they were
    switch (regs.ah()) {
        case 0x00: regs.set_ah(printer_send(port, regs.al())); break;
        case 0x01:  // initialise: the status, as after a reset
        case 0x02: regs.set_ah(printer_query(port)); break;
        default: break;
    }
}

}  // namespace machine
