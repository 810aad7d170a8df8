// Label jobs on the sheet printer.
#include "labels/sheet_labels.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/printer_ready.h"
#include "platform/machine/sheet_printer.h"
#include "tui/keys.h"
#include "tui/video.h"

namespace {

constexpr const char* kStartPrompt = "Start at label : ";
constexpr int kStartDigits = 3;
// Both tables are indexed by the width code and must keep five entries each, in the same order.
constexpr int kPitchChars[5] = {26, 31, 36, 41, 46};
constexpr double kWidthInches[5] = {2.5, 3, 3.5, 4, 5};

}  // namespace

machine::LabelLayout sheet_layout_of(const LabelFormat& format) {
    machine::LabelLayout layout;
    // A code outside 0-4 takes the nearest entry, so -1 reads entry 0 and 7 reads entry 4;
    // unclamped it would index past the tables.
    const int code = format.width_code < 0 ? 0 : format.width_code > 4 ? 4 : format.width_code;
    const bool card = format.lines_per_label == kRotaryCard;
    layout.across = card ? 1 : row_labels_across(format);
    layout.width_in = kWidthInches[code];
    layout.pitch_chars = kPitchChars[code];
    layout.row_lines = label_line_budget(format, LabelVariant::kPrint) + 1;
    // -1 marks a label; a card has only two sizes, so codes 0 to 3 all become 3.
    layout.card_width_code = card ? (code == 4 ? 4 : 3) : -1;
    return layout;
}

namespace {

// "Start at label : " until a label of the sheet is typed; false for Esc.
bool ask_start_label() {
    const int last = machine::sheet_job_template().labels_per_page();
    for (;;) {
        char answer[kStartDigits + 1] = {};
        std::snprintf(answer, sizeof answer, "%d", machine::sheet_next_free_label());
        if (prompt_line(kStartPrompt, kStartDigits, answer, 0) == key::kEscape) return false;
        char* end = nullptr;
        const long n = std::strtol(answer, &end, 10);
        // An empty answer leaves end at answer, and trailing characters leave *end non-zero. With
        // 30 labels on the sheet, "0", "31" and "5x" each sound the tone and ask again, with the
        // next free label offered anew.
        if (end != answer && *end == '\0' && n >= 1 && n <= last) {
            machine::sheet_job_start_at(static_cast<int>(n));
            return true;
        }
        sound_tone(500, 5);
    }
}

// The job's start: the settings read and the first label asked for.
bool begin_job(const LabelFormat& format, bool ask_start) {
    std::string problem;
    if (!machine::sheet_job_begin(sheet_layout_of(format), problem)) {
        error_box_text(problem.c_str());
        machine::sheet_end_job();
        return false;
    }
    // Asked only after the job has begun, since the upper limit comes from the job's template.
    if (ask_start && !ask_start_label()) {
        machine::sheet_end_job();
        return false;
    }
    return true;
}

// One label: the printer asked first (as the text printer asks before each label's text);
// a document that cannot be opened asks again.
int put_label(const std::vector<std::string>& lines) {
    for (;;) {
        const int ready = printer_ready_or_end();
        // Esc ends the whole job, while any other answer but 1 gives up this label alone.
        if (ready != 1) return ready == kPrinterJobEnded ? kPrintEnded : kPrintSkipped;
        if (machine::sheet_put_label(lines)) return kPrintDone;
    }
}

}  // namespace

bool sheet_printing() { return machine::sheet_printer_chosen(); }

int sheet_print_row(const LabelFormat& format, LabelRow& row, int filled) {
    // Only the first row finds no job held, so later rows go on without asking for a start label
    // again.
    if (!machine::sheet_job_held() && !begin_job(format, true)) return kPrintEnded;
    std::vector<std::string> lines;
    for (int k = 0; k < filled && k < kRowSlots; ++k) {
        compose_label(row.slots[k], format, LabelVariant::kPrint, row.lines[k]);
        lines.clear();
        for (const LabelLine& line : row.lines[k]) lines.push_back(line.text);
        // A skipped label does not stop the row: the next slot is tried, and the row still returns
        // kPrintDone.
        if (put_label(lines) == kPrintEnded) return kPrintEnded;
    }
    return kPrintDone;
}

int sheet_print_calibration() {
    if (!begin_job(label_format(), false)) return 0;
    for (;;) {
        // A page that could not be put comes back to this question, which is the user's way out of
        // the loop.
        if (printer_ready_or_end() != 1) return 0;
        if (machine::sheet_put_calibration()) return 1;
    }
}
