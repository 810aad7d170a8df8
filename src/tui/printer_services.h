// Printer services through the BIOS printer service (INT 17h).
#pragma once
#include <cstddef>
#include <string>

#include "platform/machine/printer.h"

constexpr int kPrinterNotReady = 0x29;  // time-out, I/O error, out of paper

int printer_char(int port, int character);
int printer_status(int port);
// The status once every byte sent so far has been written to the printer: for the end of a
// printout (the printer holds the last few kilobytes back between status reads).
int printer_drained_status(int port);
// Ends the printout's job on the port: a print command's input is closed and its end waited
// for. cut_short (the user ended the printout): what is still held back is dropped. The status
// after it (08h when the job's command failed); -1 for a port outside 0-2.
int printer_job_end(int port, int cut_short);
// How the job's print command failed, once, when it did (see machine::PrintCommandFailure).
bool printer_command_failure(int port, machine::PrintCommandFailure& failure);
void printer_string(const char* text);
void printer_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printer_cr();
void printer_lf();
void printer_backspace();
void printer_tab();
void double_strike_on();
void double_strike_off();

// Text of a contact or a memo as the printer gets it: every control byte (00h-1Fh, 7Fh) a
// blank, so text from an imported file or another program never becomes a printer command (a
// job-control sequence, a reset, a page eject). The program's own line ends, form feeds and
// printer codes go by the services above, unchanged.
std::string printer_text(const char* text, size_t length);
