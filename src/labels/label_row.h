// One label row on the printer: up to five labels side by side, each line of the row running
// across all of them, and the alignment pattern of X characters.
//
// Widths in printer characters, by label width code (2.5, 3, 3.5, 4, 5 inch):
//   text width  23 28 33 38 43   a label's text is cut to it
//   pitch       26 31 36 41 46   and followed by blanks up to it
// A rotary card's lines are not cut or padded: a line shorter than 33 characters is set in by
// five blanks.
//
// Before each label's text (each card line's too) the printer is asked whether it is ready;
// answering the question with anything but Y skips that text and the rest of the line, Esc
// ends the whole job.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "labels/label_lines.h"

constexpr int kRowSlots = 5;

// What one pass of the print head holds: a copy of a record in each slot. Slot 0 always holds
// one; the first of slots 1-4 marked empty ends every line of the row there.
struct LabelRow {
    uint8_t slots[kRowSlots][kRecordLength] = {};
    bool empty[kRowSlots] = {};
    std::vector<LabelLine> lines[kRowSlots];  // scratch for composing, reused from row to row
};

// What printing a line or a row came to.
constexpr int kPrintSkipped = 0;  // the user gave up on the printer for this line
constexpr int kPrintDone = 1;     // printed
constexpr int kPrintEnded = -1;   // Esc at the printer question: the job ends

// Labels across and the label width code as printing uses them: within 1-5 and 0-4 whatever
// the format holds, so no slot or width is ever reached outside its table.
int row_labels_across(const LabelFormat& format);
int label_text_width(const LabelFormat& format);
int label_pitch(const LabelFormat& format);

// One printer line across the first `filled` slots (1-5): each text after the readiness test,
// cut and padded (or set in, on a card); then carriage return and line feed. When the first
// label's text was skipped nothing at all is sent for the line and the answer is kPrintSkipped.
int print_line_across(const LabelFormat& format, const std::string* const texts[kRowSlots],
                      int filled);

// The label lines of the filled slots, one row: the lines the budget holds, then empty lines
// up to it and one more line end. kPrintEnded when the user ended the job, else kPrintDone.
int print_label_row(const LabelFormat& format, LabelRow& row);

// The alignment pattern: for each line of the budget, a run of X characters (23, 28, 33, 38,
// 38 by width code) for each label across, three blanks between them; then one more line end.
// 1 when printed, 0 when the user gave up on a printer that is not ready (the job ends at the
// first refusal).
int print_test_pattern();
