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
//     opened or written (or the job's command could not start, died or exited non-zero), 20h
//     when the disk is full, 01h when the command has taken no bytes for kPipeTimeoutMs. A
//     status read first writes what is pending when a fault stands, when kFlushAt bytes wait,
//     or when nothing was written for kStatusFlushMs, so a full disk shows within a few
//     kilobytes or milliseconds, while a label job that asks before every label costs no write
//     each time.
//  3. A job's command runs through /bin/sh -c with the bytes on its standard input, standard
//     output on /dev/null, standard error into a small capture (its first line tells a failure)
//     and no other descriptor; the bytes never reach its command line, and its environment is
//     the program's without the list server's connection string and password. The job ends
//     when its printout ends (printer_end_job) and at printer_shutdown: its input is closed
//     and its exit waited for (kPipeTimeoutMs at a printout's end, kShutdownWaitMs at exit),
//     once; a command still running then is let go, and its failure is told at the next
//     status read. A failure seen while the job runs (the command gone, or exited non-zero)
//     is kept with its exit status and first line of standard error for printer_job_failure.
//     It runs in a session of its own, away from the terminal, so a command still running
//     says nothing on the screen.
//  4. A file without any write permission bit is a printer that is not ready, whoever runs the
//     program.
//  5. A target that is not a regular file (a FIFO, a device) is written without blocking, as a
//     command's pipe is: a reader that stops reading is a time-out, one that has gone away an
//     I/O error, and the next byte or status read opens the target again.
//  6. A write that waits on a command or FIFO that takes its bytes slowly looks at the keyboard
//     every kKeyLookMs: with a key waiting (Esc to stop the job) and room to hold the bytes, it
//     returns at once and the bytes wait, so the job sees the key within a tenth of a second.
#include "platform/machine/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/dos_names.h"
#include "platform/host/host_files.h"
#include "platform/host/utf8.h"
#include "platform/machine/host.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "platform/machine/sheet_printer.h"
#include "platform/machine/shell_command.h"

namespace machine {
namespace {

constexpr const char* kSpoolName = "LPT1.PRN";
constexpr size_t kFlushAt = 4096;
constexpr size_t kMaxPending = 64 * 1024;
constexpr int kStatusFlushMs = 50;
// A command that takes no bytes for this long is a printer that is not ready (time-out); a
// command whose input is closed at the end of its printout is waited for as long.
constexpr int kPipeTimeoutMs = 3000;
// How long a command that has stopped taking bytes, or a job the user ended, is waited for;
// and the wait at exit. A command still running after that is let go and not waited for again.
constexpr int kJobEndWaitMs = 500;
constexpr int kShutdownWaitMs = 900;
// A write waiting on a slow reader looks at the keyboard this often (invariant 6).
constexpr int kKeyLookMs = 50;
// The capture of a command's standard error: its first line is all that is told.
constexpr size_t kErrorCapture = 4096;
// What a print command must not see of the program's environment: the list server's
// connection string (it may carry the password) and libpq's password.

struct PrinterState {
    bool sheet = false;        // port 0 is the sheet printer (asked once, not at every byte)
    bool command = false;      // target is "|command"
    bool stream = false;       // the open target is a FIFO or a device (invariant 5)
    std::string target;        // the file path ("" = LPT1.PRN in home) or the command
    std::string pending;       // bytes sent and not yet written
    int fd = -1;               // the open file, or the pipe to the running job
    pid_t job = -1;            // the running job's command
    int error_fd = -1;         // the capture of the running job's standard error
    bool job_exited = false;   // the running job's command has been waited for
    uint8_t fault = 0;         // 0, or the fault bits of invariant 2
    bool open_failed = false;  // the last open failed; sends do not retry until a status read
    bool reported = false;     // a status read has already told of this job's fault
    bool failed_job = false;   // a let-go job failed unseen: the next status read says 08h
    bool has_failure = false;  // `failure` holds a failure of this job's command, untold
    PrintCommandFailure failure;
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

// The coarse monotonic clock (a few milliseconds fine, a fraction of the cost of the precise
// one): the printer asks for the time at every status read, once a label line.
int64_t real_now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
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

// A key waits for the program (typed at the terminal and not read yet).
bool key_typed() {
    if (Host* host = machine_host()) host->take_input();
    return !keyring_empty() || keyboard_queued() > 0;
}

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

// The first line of a command's standard error, in code page 437: what the capture holds up to
// the first line end, control characters as blanks, a character code page 437 lacks as "?".
std::string first_error_line(int fd) {
    if (fd < 0) return {};
    char bytes[kMaxErrorLine * 4];
    const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
    std::string line;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    for (size_t i = 0; i < count && line.size() < kMaxErrorLine;) {
        if (b[i] == '\n' || b[i] == '\r' || b[i] == 0) break;
        char32_t character = b[i];
        size_t length = 1;
        if (b[i] >= 0x80) {
            length = utf8_length(b[i]);
            bool incomplete = false;
            if (!length || !utf8_decode(b + i, count - i, length, character, incomplete)) {
                if (incomplete) break;  // cut off by the capture's end
                character = U'?';
                length = 1;
            }
        }
        i += length;
        const int code =
            character < 0x20 || character == 0x7F ? ' ' : cp437_from_unicode(character);
        line.push_back(static_cast<char>(code < 0 ? '?' : code));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The command ended with `status`: a failure unless it exited by itself with status 0.
bool failed_status(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

// Waits for the running job's command until `deadline` (once: a command already waited for is
// not waited for again); a non-zero exit or a signal becomes the job's failure, with the first
// line of its standard error. True when it has exited.
bool wait_for_job(PrinterState& p, int64_t deadline) {
    if (p.job <= 0) return true;
    if (p.job_exited) return true;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(p.job, &status, WNOHANG);
        if (r == p.job || (r < 0 && errno != EINTR)) {
            p.job_exited = true;
            if (r == p.job && failed_status(status)) {
                p.has_failure = true;
                p.failure = PrintCommandFailure{};
                p.failure.kind = WIFSIGNALED(status) ? PrintCommandFailure::kSignalled
                                                     : PrintCommandFailure::kExited;
                p.failure.code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
                p.failure.error_line = first_error_line(p.error_fd);
                p.fault = kPrinterIoError;
            }
            return true;
        }
        if (now_ms() >= deadline) return false;
        printer_clock->pause(2);
    }
}

// Hands the pending bytes to the running job, waiting for it until `deadline`; the fault bits
// after it. With `watch_keys`, a key typed meanwhile ends the wait while the bytes still fit
// (invariant 6).
void flush_pipe(PrinterState& p, int64_t deadline, bool watch_keys) {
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
            if (watch_keys && p.pending.size() < kMaxPending && key_typed()) break;
            printer_clock->wait_writable(p.fd,
                                         static_cast<int>(left < kKeyLookMs ? left : kKeyLookMs));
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
        // The command has gone away: the rest of this job is lost. How it ended tells why; one
        // that ended well, or still runs, stopped reading the job. Only a pipe its reader has
        // closed (EPIPE) is worth waiting for: that command is ending. Any other refusal of the
        // write leaves the command as it was, so it is only looked at.
        const bool reader_closed = errno == EPIPE;
        done = p.pending.size();
        wait_for_job(p, reader_closed ? now_ms() + kJobEndWaitMs : 0);
        if (!p.has_failure) {
            p.has_failure = true;
            p.failure = PrintCommandFailure{};
            p.failure.kind = PrintCommandFailure::kStoppedReading;
            p.failure.error_line = first_error_line(p.error_fd);
        }
    }
    p.pending.erase(0, done);
    if (p.fault == kPrinterTimeout && p.pending.empty()) p.fault = 0;
    // A command that has already failed (its bytes may still sit in the pipe) is told now.
    if (p.command && p.fault == 0 && p.job > 0) wait_for_job(p, 0);
}

void flush_file(PrinterState& p) {
    size_t written = 0;
    const bool ok = host_write_all(p.fd, p.pending.data(), p.pending.size(), written);
    p.pending.erase(0, written);
    if (ok) p.fault = 0;
    else p.fault = (errno == ENOSPC || errno == EDQUOT) ? kPrinterOutOfPaper : kPrinterIoError;
}

void flush(PrinterState& p, int64_t pipe_deadline, bool watch_keys) {
    if (p.fd < 0 || p.pending.empty()) return;
    p.last_write_ms = now_ms();
    if (p.command || p.stream) flush_pipe(p, pipe_deadline, watch_keys);
    else flush_file(p);
}

// A write during a job: a slow reader is waited for by the time-out rules, the keyboard
// watched meanwhile.
void flush(PrinterState& p) { flush(p, now_ms() + kPipeTimeoutMs, true); }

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

// A capture of at most kErrorCapture bytes for a command's standard error: a memory file that
// cannot grow past that, so a command that writes more gets a write error, never a full disk
// or a blocked pipe. /dev/null when none can be made.
int make_error_capture() {
    const int fd = memfd_create("penroster-print-stderr", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(kErrorCapture)) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void could_not_start(PrinterState& p, int error) {
    p.has_failure = true;
    p.failure = PrintCommandFailure{};
    p.failure.kind = PrintCommandFailure::kCouldNotStart;
    p.failure.code = error;
}

// Starts the job's command with a pipe on its standard input (invariant 3). The command is
// spawned, not forked: file actions put the pipe on its standard input, /dev/null on its
// output, the capture on its error and close every other descriptor; its signals are the
// defaults, none held back, whatever the program ignores or blocks.
bool start_job(PrinterState& p) {
    p.has_failure = false;
    if (p.target.empty()) {
        could_not_start(p, ENOENT);
        return false;
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        could_not_start(p, errno);
        return false;
    }
    const int error_fd = make_error_capture();
    const pid_t pid = shell_command_spawn(p.target, pipe_fds[0], error_fd);
    const int error = pid < 0 ? errno : 0;
    ::close(pipe_fds[0]);
    if (pid < 0) {
        could_not_start(p, error != 0 ? error : ENOMEM);
        ::close(pipe_fds[1]);
        if (error_fd >= 0) ::close(error_fd);
        return false;
    }
    fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
    p.fd = pipe_fds[1];
    p.job = pid;
    p.error_fd = error_fd;
    p.job_exited = false;
    p.fault = 0;
    return true;
}

// Reaps the commands of ended jobs that were let go, only looking at them. A failure not told
// while the job ran is kept for the next status read.
void reap_ended(PrinterState& p) {
    for (size_t i = 0; i < p.ending.size();) {
        int status = 0;
        const pid_t r = waitpid(p.ending[i].pid, &status, WNOHANG);
        if (r == 0) {
            ++i;  // still running: looked at again later
            continue;
        }
        if (r > 0 && failed_status(status) && !p.ending[i].reported) p.failed_job = true;
        p.ending.erase(p.ending.begin() + static_cast<long>(i));
    }
}

// Ends the current job (or closes the file). Unless `cut_short`, what is pending is written
// first, by the time-out rules until `wait_ms` from now; cut short, only what the target takes
// at once, the rest dropped. The command's exit is waited for until the same moment; its
// failure is kept for printer_job_failure unless the job was cut short (the user ended it:
// nothing more is told of it).
void end_job(PrinterState& p, bool cut_short, int wait_ms) {
    const int64_t deadline = now_ms() + wait_ms;
    flush(p, cut_short ? 0 : deadline, false);
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    p.open_failed = false;
    p.pending.clear();  // a job's bytes never go to the next job
    if (p.command) {
        if (p.job > 0 && !wait_for_job(p, deadline))
            p.ending.push_back({p.job, cut_short || p.reported || p.has_failure});
        if (p.error_fd >= 0) ::close(p.error_fd);
        p.error_fd = -1;
        p.job = -1;
        p.job_exited = false;
        p.reported = false;
        if (cut_short) p.has_failure = false;
    }
    p.fault = 0;
    reap_ended(p);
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
    end_job(p, false, kJobEndWaitMs);
    p = PrinterState{};
    // "pdf:FILE" and "pdf:|COMMAND" make port 0 the sheet printer.
    sheet_printer_configure(target);
    p.sheet = sheet_printer_chosen();
    if (p.sheet) return;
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
    if (p.sheet) return sheet_send_byte(byte);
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
    if (p.sheet) return sheet_status();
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
        if (p.fault == kPrinterIoError && p.reported) {
            // The job's command has gone and that was told: asked again, the printer is tried
            // afresh, so the next byte starts the command once more.
            end_job(p, true, kJobEndWaitMs);
            return kPrinterReady;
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
    if (sheet_printer_chosen()) return sheet_finish();
    PrinterState& p = printer();
    if (!p.pending.empty()) {
        if (p.fd < 0 && !p.command) ensure_open(p);
        flush(p, now_ms() + kPipeTimeoutMs, false);
    }
    if (!p.pending.empty()) return p.fault ? p.fault : kPrinterIoError;
    return p.has_failure ? kPrinterIoError : kPrinterReady;
}

uint8_t printer_end_job(int port, bool cut_short) {
    if (port != 0) return kPrinterOffline;
    if (sheet_printer_chosen()) return sheet_end_job();
    PrinterState& p = printer();
    end_job(p, cut_short, cut_short ? kJobEndWaitMs : kPipeTimeoutMs);
    return p.has_failure ? kPrinterIoError : kPrinterReady;
}

bool printer_job_failure(int port, PrintCommandFailure& out) {
    if (port == 0 && sheet_printer_chosen()) return sheet_job_failure(out);
    PrinterState& p = printer();
    if (port != 0 || !p.has_failure) return false;
    p.has_failure = false;
    p.reported = true;
    out = p.failure;
    return true;
}

void printer_idle() {
    PrinterState& p = printer();
    // What waits goes out while the program waits for a key, as far as the target takes it at
    // once; the job goes on. A reader that takes nothing just now is not a time-out: this is a
    // look, not a wait, and the bytes wait for the next write.
    if (p.fault != 0) return;
    flush(p, now_ms(), false);
    if (p.fault == kPrinterTimeout) p.fault = 0;
}

void printer_shutdown() {
    sheet_shutdown();
    end_job(printer(), false, kShutdownWaitMs);
}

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
