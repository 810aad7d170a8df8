// The parallel printer ports LPT1-LPT3. Port 0 goes to the target named by PENROSTER_PRINTER:
// a file path (bytes appended as sent) or "|command" (each job piped to the command through
// /bin/sh, the bytes on its standard input only; a job is a printout, from its first byte to
// printer_end_job). Unset: LPT1.PRN in the program's directory.
// Ports 1 and 2 exist and are off line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace machine {

constexpr uint8_t kPrinterReady = 0x90;  // not busy, selected
constexpr uint8_t kPrinterTimeout = 0x01;
constexpr uint8_t kPrinterIoError = 0x08;
constexpr uint8_t kPrinterOutOfPaper = 0x20;
// An off-line printer (ports 1 and 2, and any port outside 0-2 asked through these calls):
// time-out and I/O error, as a BIOS reports a printer that does not answer.
constexpr uint8_t kPrinterOffline = kPrinterTimeout | kPrinterIoError;

// Sets port 0's target ("" = LPT1.PRN in the home directory).
void printer_configure(const std::string& target);
// INT 17h 00h: sends one byte; returns the status byte.
uint8_t printer_send(int port, uint8_t byte);
// INT 17h 02h: the status byte.
uint8_t printer_query(int port);
// How a job's print command failed: it could not start (`code` the errno), exited with a
// non-zero status (`code`), was ended by a signal (`code`), or went away, or closed its input,
// before it had taken every byte of the job. `error_line` is the first line it wrote on its
// standard error, in code page 437, at most kMaxErrorLine characters.
constexpr size_t kMaxErrorLine = 76;
struct PrintCommandFailure {
    enum Kind { kCouldNotStart, kExited, kSignalled, kStoppedReading };
    Kind kind = kExited;
    int code = 0;
    std::string error_line;
};

// The end of a printout (no BIOS call has these). printer_drain writes every byte held back
// now, by the time-out rules, and answers kPrinterReady when none is left and the job's
// command has not failed (a byte the printer refused when it was sent is not held); otherwise
// the fault. printer_end_job then ends the job: a command's input is closed and its exit
// waited for (bounded); cut short (the user ended the job), what is still held is dropped and
// nothing of the command's end is told. kPrinterReady, or 08h when its command failed.
uint8_t printer_drain(int port);
uint8_t printer_end_job(int port, bool cut_short);
// The failure of the job's command, when one was seen and not yet told: true once, with `out`
// filled. The job's status says 08h from the failure to the job's end.
bool printer_job_failure(int port, PrintCommandFailure& out);
// The program waits for a key: what is held goes out as far as the target takes it at once.
// A job goes on; only printer_end_job and printer_shutdown end it.
void printer_idle();
// At exit: ends a piped job, closes the file.
void printer_shutdown();

// The printer's clock: how it reads the time and waits, for the 3 seconds a command or FIFO
// may take no bytes and for a command's exit when its job ends. The real clock (CLOCK_MONOTONIC,
// poll, nanosleep) unless a test sets a virtual one, on which these waits take no real time.
struct PrinterClock {
    int64_t (*now_ms)();
    // Waits until `fd` can take bytes or `ms` milliseconds have passed.
    void (*wait_writable)(int fd, int ms);
    // Waits `ms` milliseconds.
    void (*pause)(int ms);
};
// Sets the clock (nullptr: the real one again). The clock must outlive its use.
void printer_set_clock(const PrinterClock* clock);

}  // namespace machine
