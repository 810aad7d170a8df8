// The memo printout.
#include "memo/memo_print.h"

#include <cstring>
#include <string>

#include "core/default_record.h"
#include "core/mailing_list.h"
#include "core/printer_options.h"
#include "core/printer_ready.h"
#include "core/program_state.h"
#include "memo/memo_date.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/host/calendar.h"
#include "tui/printer_services.h"

namespace {

constexpr int kFormFeed = 12;

// A field of a record that may come from a file, never read past its slot, its control bytes
// as blanks.
std::string slot(const uint8_t* record, FieldSlot field) {
    const char* text = field_text(record, field);
    return printer_text(text, strnlen(text, static_cast<size_t>(field.size - 1)));
}

bool epson() { return printer_options().epson == 1; }
void strike_on() {
    if (epson()) double_strike_on();
}
void strike_off() {
    if (epson()) double_strike_off();
}

// One labelled line of the memo head: the label in double strike, the value in normal print.
void label(const char* text) {
    strike_on();
    printer_string(text);
    strike_off();
}

// The memo's lines on the printer, each piece after the printer-ready check: false when the
// user gave up at one of them (the printout stops where it is).
bool print_memo_pieces() {
    MemoState& m = memo_state();
    m.clock = machine::calendar_now();
    char date[kDateTextSize];
    memo_date_text(m.clock, date);
    const uint8_t* sender = default_record();
    const uint8_t* recipient = app().working_record;

    if (!printer_ready()) return false;
    strike_on();
    if (printer_options().memo_heading == 1)
        printer_string("                   I N T E R O F F I C E   M E M O R A N D U M\n\n");

    if (!printer_ready()) return false;
    printer_string("                                        Date:");
    strike_off();
    printer_printf("   %.10s %.4s %.8s\n", date, date + 20, date + 11);

    if (!printer_ready()) return false;
    label("                                        From:");
    printer_printf("   %s %s\n", slot(sender, kFirst).c_str(), slot(sender, kLast).c_str());

    if (!printer_ready()) return false;
    label("                                        Dept:");
    printer_printf("   %s\n", slot(sender, kNotes).c_str());

    if (!printer_ready()) return false;
    label("                                       Phone:");
    printer_printf("   %s", slot(sender, kPhone1).c_str());
    const char ext = field_text(sender, kExt)[0];
    if (ext >= '0' && ext <= '9') printer_printf(" Ext:%s\n\n", slot(sender, kExt).c_str());
    else printer_string("\n\n");

    if (!printer_ready()) return false;
    label(" TO:");
    printer_printf("   %s %s\n\n", slot(recipient, kFirst).c_str(), slot(recipient, kLast).c_str());

    if (!printer_ready()) return false;
    label(" Subject:");
    printer_printf(" %-30s\n\n", slot(m.buffer, kMemoSubject).c_str());

    for (int line = 0; line < kMemoLineCount; ++line) {
        if (!printer_ready()) return false;
        const char* text = memo_line(m.buffer, line);
        printer_printf(" %s\n", printer_text(text, strnlen(text, kMemoLineLength)).c_str());
    }

    if (!printer_ready()) return false;
    printer_char(0, kFormFeed);
    return true;
}

}  // namespace

void memo_print() {
    printer_job_done(print_memo_pieces() ? PrintoutEnd::kFinished : PrintoutEnd::kCutShort);
}
