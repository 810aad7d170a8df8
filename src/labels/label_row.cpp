// A label row and the alignment pattern on the printer (port 0).
#include "labels/label_row.h"

#include "core/printer_ready.h"
#include "labels/sheet_labels.h"
#include "tui/printer_services.h"

namespace {

constexpr int kPort = 0;
constexpr int kTextWidths[5] = {23, 28, 33, 38, 43};
constexpr int kPitches[5] = {26, 31, 36, 41, 46};
constexpr int kPatternLengths[5] = {23, 28, 33, 38, 38};
constexpr int kCardIndent = 5;  // blanks before a card line shorter than kCardLongLine
constexpr int kCardLongLine = 33;
constexpr int kEmptiedPhoneBelow = 7;  // a text this short that begins with "(" prints empty

int width_index(const LabelFormat& format) {
    if (format.width_code < 0) return 0;
    return format.width_code > 4 ? 4 : format.width_code;
}

// Label text (contact fields, the ad line) with its control bytes as blanks.
void send_bytes(const char* text, size_t length) {
    for (const char c : printer_text(text, length))
        printer_char(kPort, static_cast<unsigned char>(c));
}

void send_blanks(int count) {
    for (int i = 0; i < count; ++i) printer_char(kPort, ' ');
}

void line_end() {
    printer_cr();
    printer_lf();
}

// One card line: set in by five blanks when short, never cut.
void send_card_line(const std::string& text) {
    if (text.size() < static_cast<size_t>(kCardLongLine)) send_blanks(kCardIndent);
    send_bytes(text.data(), text.size());
}

// One label's text: cut to the text width, padded with blanks to the pitch. A short text that
// begins with "(" (a phone with nothing after its area code) prints as blanks only, the whole
// pitch of them, so the labels after it stay in their columns.
void send_label_text(const std::string& text, int text_width, int pitch) {
    size_t length = text.size() < static_cast<size_t>(text_width) ? text.size()
                                                                  : static_cast<size_t>(text_width);
    if (length < static_cast<size_t>(kEmptiedPhoneBelow) && length > 0 && text[0] == '(')
        length = 0;
    send_bytes(text.data(), length);
    send_blanks(pitch - static_cast<int>(length));
}

}  // namespace

int row_labels_across(const LabelFormat& format) {
    if (format.labels_across < 1) return 1;
    return format.labels_across > kRowSlots ? kRowSlots : format.labels_across;
}

int label_text_width(const LabelFormat& format) { return kTextWidths[width_index(format)]; }

int label_pitch(const LabelFormat& format) { return kPitches[width_index(format)]; }

int print_line_across(const LabelFormat& format, const std::string* const texts[kRowSlots],
                      int filled) {
    const bool card = format.lines_per_label == kRotaryCard;
    const int text_width = label_text_width(format);
    const int pitch = label_pitch(format);
    if (filled > kRowSlots) filled = kRowSlots;
    for (int k = 0; k < filled; ++k) {
        const int ready = printer_ready_or_end();
        if (ready == kPrinterJobEnded) return kPrintEnded;
        if (ready == 0) {
            if (k == 0) return kPrintSkipped;  // not even a line end for this line
            break;
        }
        if (card) send_card_line(*texts[k]);
        else send_label_text(*texts[k], text_width, pitch);
    }
    line_end();
    return kPrintDone;
}

int print_label_row(const LabelFormat& format, LabelRow& row) {
    const int across = format.lines_per_label == kRotaryCard ? 1 : row_labels_across(format);
    int filled = 1;
    while (filled < across && !row.empty[filled]) ++filled;
    if (sheet_printing()) return sheet_print_row(format, row, filled);
    for (int k = 0; k < filled; ++k)
        compose_label(row.slots[k], format, LabelVariant::kPrint, row.lines[k]);

    // Every slot composes the same lines (they depend on the format alone); the budget is the
    // same for all.
    const size_t count = row.lines[0].size();
    const std::string* texts[kRowSlots] = {};
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < filled; ++k) texts[k] = &row.lines[k][i].text;
        if (print_line_across(format, texts, filled) == kPrintEnded) return kPrintEnded;
    }
    const int budget = label_line_budget(format, LabelVariant::kPrint);
    for (int i = static_cast<int>(count); i < budget; ++i) line_end();
    line_end();
    return kPrintDone;
}

namespace {

// The pattern's lines: 1 when all were sent, 0 at the first refusal.
int print_pattern_lines(const LabelFormat& format) {
    if (sheet_printing()) return sheet_print_calibration();
    const int across = format.lines_per_label == kRotaryCard ? 1 : row_labels_across(format);
    const std::string pattern(static_cast<size_t>(kPatternLengths[width_index(format)]), 'X');
    const int budget = label_line_budget(format, LabelVariant::kPrint);
    for (int line = 0; line < budget; ++line) {
        for (int k = 0; k < across; ++k) {
            if (printer_ready_or_end() != 1) return 0;
            send_bytes(pattern.data(), pattern.size());
            if (k + 1 < across) send_blanks(3);
        }
        const int ready = printer_ready_or_end();
        if (ready == kPrinterJobEnded) return 0;
        if (ready == 1) line_end();
    }
    line_end();
    return 1;
}

}  // namespace

int print_test_pattern() {
    const int printed = print_pattern_lines(label_format());
    // The pattern ends at the first give-up, and nothing more is asked then.
    printer_job_done(printed ? PrintoutEnd::kFinished : PrintoutEnd::kCutShort);
    return printed;
}
