// The parallel printer ports LPT1-LPT3. Port 0 goes to the target named by PENROSTER_PRINTER:
// a file path (bytes appended as sent) or "|command" (each job piped to the command through
// /bin/sh, the bytes on its standard input only). Unset: LPT1.PRN in the program's directory.
// Ports 1 and 2 exist and are off line.
#pragma once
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
// The end of a printout (no BIOS call has it): every byte sent and still held back is written
// to the target now, and the status after that is returned, so a printout learns whether all
// it sent arrived. The job goes on running; printer_idle still ends it.
uint8_t printer_drain(int port);
// The printer has gone quiet while the program waits for a key: a piped job ends here.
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
