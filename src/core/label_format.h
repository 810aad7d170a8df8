// The label format: which fields go on a label, labels across, lines per label, label width,
// and the ad line. One program-wide structure; the Design screen edits it, label printing and
// the transfer formats read it, the configuration file stores all of it but the ad line.
//
// Invariants kept by every writer (the Design screen and the configuration reader):
//   1. labels_across is 1-5, lines_per_label 1-7, width_code 0-4.
//   2. width_code <= 4 with one label across, <= 3 with two, <= 2 with three to five.
//   3. lines_per_label 7 (a rotary file card) only with width_code 3 or 4 and one across.
//   4. ad_line is NUL-terminated within its 39 bytes.
#pragma once

// Indexes of the ten label field flags, in output order (the Design screen's list 1-9, 0).
enum LabelField {
    kLabelName = 0,
    kLabelCompany,
    kLabelAddress1,
    kLabelAddress2,
    kLabelPhone1,
    kLabelPhone2,
    kLabelCityStZip,
    kLabelCityState,
    kLabelZip,
    kLabelNotes,
    kLabelFieldCount
};

constexpr int kAdLineLength = 38;

struct LabelFormat {
    // Nonzero = the field is selected.
    int field_flags[kLabelFieldCount] = {1, 1, 1, 0, 0, 0, 0, 1, 1, 0};
    int labels_across = 1;
    int lines_per_label = 5;
    int width_code = 1;  // 0 = 2.5 inches, 1 = 3, 2 = 3.5, 3 = 4, 4 = 5
    char ad_line[kAdLineLength + 1] = {};
};

LabelFormat& label_format();
// The built-in format with an empty ad line (a fresh state for tests).
void label_format_reset();

// True when the three numbers are inside their ranges and the invariants 2 and 3 above.
bool label_numbers_valid(int labels_across, int lines_per_label, int width_code);
