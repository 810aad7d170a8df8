// Printer services: characters, strings and formatted text to the printer through the BIOS
// printer service (INT 17h), the printer status, the Epson double-strike sequences.
//
// Invariants:
//  1. Only ports 0-2 reach the BIOS; any other port is refused with -1 and sends nothing.
//  2. Text sent with printer_string and printer_printf has every line feed sent as carriage
//     return then line feed; every other byte, tab and backspace included, goes unchanged.
//  3. Formatted output is cut at 151 characters; nothing is written past the format buffer.
#include "tui/printer_services.h"

#include <cstdarg>
#include <cstdio>

#include "platform/machine/interrupts.h"
#include "platform/machine/printer.h"
#include "tui/video.h"

namespace {

constexpr int kPrinterService = 0x17;
constexpr int kSendCharacter = 0x00;
constexpr int kReadStatus = 0x02;
constexpr int kFormatBuffer = 152;
constexpr int kPort = 0;

// The registers are the machine's own, set whole: a label job makes this call for every byte
// it prints, so it goes to the interrupt without the register block's copies.
int printer_call(int function, int port, int character) {
    if (port < 0 || port > 2) return -1;
    machine::Regs regs;
    regs.ax = static_cast<uint16_t>(((function & 0xFF) << 8) | (character & 0xFF));
    regs.dx = static_cast<uint16_t>(port);
    regs.ds = regs.es = kProgramDataSegment;
    machine::interrupt_call(kPrinterService, regs);
    return regs.ah();
}

void send_text(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') printer_char(kPort, '\r');
        printer_char(kPort, static_cast<unsigned char>(*p));
    }
}

}  // namespace

int printer_char(int port, int character) { return printer_call(kSendCharacter, port, character); }

int printer_status(int port) { return printer_call(kReadStatus, port, 0); }

int printer_drained_status(int port) {
    if (port < 0 || port > 2) return -1;
    return machine::printer_drain(port);
}

int printer_job_end(int port, int cut_short) {
    if (port < 0 || port > 2) return -1;
    return machine::printer_end_job(port, cut_short != 0);
}

bool printer_command_failure(int port, machine::PrintCommandFailure& failure) {
    return machine::printer_job_failure(port, failure);
}

void printer_string(const char* text) { send_text(text); }

void printer_printf(const char* format, ...) {
    char buffer[kFormatBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    send_text(buffer);
}

void printer_cr() { printer_char(kPort, 0x0D); }
void printer_lf() { printer_char(kPort, 0x0A); }
void printer_backspace() { printer_char(kPort, 0x08); }
void printer_tab() { printer_char(kPort, 0x09); }

void double_strike_on() {
    printer_char(kPort, 0x1B);
    printer_char(kPort, 'G');
}

void double_strike_off() {
    printer_char(kPort, 0x1B);
    printer_char(kPort, 'H');
}

std::string printer_text(const char* text, size_t length) {
    std::string out(text, length);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return out;
}
