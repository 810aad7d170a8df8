// The Design screen.
//
// A borderless window over rows 0-23, columns 9-78, holds the frame in highlight markup; the
// field list stands at rows 1-10 from column 12 (text, then the mark at column 27), the three
// values on row 20, the ad line at row 22 from column 22. Each turn of the loop shows the test
// label, reads one key, removes the label and carries the key out.
//
// Invariants (every key keeps them):
//   1. width_code <= 4 with one label across, <= 3 with two, <= 2 with three to five.
//   2. lines_per_label 7 (a rotary card) only with width_code 3 or 4 and one label across.
//   3. City,St,Zip is never selected together with City,State or Zip.
#include "labels/design_screen.h"

#include <cstdio>

#include "core/colours.h"
#include "core/help.h"
#include "core/help_texts.h"
#include "core/label_format.h"
#include "core/settings_file.h"
#include "core/status_panel.h"
#include "labels/label_lines.h"
#include "labels/test_label.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr int kYellow = 14, kBlack = 0, kGrey = 7, kLightCyan = 11, kBlue = 1;
constexpr int kRefusalFrequency = 500;
constexpr int kRefusalTicks = 5;
constexpr char kCheckMark = '\xFB';

constexpr int kListRow = 1;  // Name's row; Notes stands on row 10
constexpr int kListColumn = 12;
constexpr int kMarkColumn = 27;
constexpr int kValueRow = 20;
constexpr int kAcrossColumn = 14;
constexpr int kWidthColumn = 21;
constexpr int kLinesColumn = 31;
constexpr int kAdLineRow = 22;
constexpr int kAdLineColumn = 22;

// Box drawing in code page 437: \xDA top-left, \xBF top-right, \xC0 bottom-left, \xD9
// bottom-right, \xC4 horizontal, \xB3 vertical, \xC3 and \xB4 side joints, \xC2 and \xC1 top
// and bottom joints, \xC5 crossing.
#define RULE8 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
constexpr const char* kFrame[24] = {
    "\xDA\xC4&8SELECTED &6FIELDS\xC4\xBF",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xB3                 \xB3",
    "\xC3" RULE8 RULE8 "\xC4\xB4",
    "\xB3     %4PgDn        \xB3",
    "\xB3  &6Design &2to &4Disk \xB3",
    "\xC3" RULE8 RULE8 "\xC4\xB4",
    "\xB3     %4PgUp        \xB3",
    "\xB3&6Design &4from &4Disk \xB3",
    "\xC3" RULE8 "\xC2" RULE8 "\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2" RULE8 "\xC4\xC4\xC2" RULE8
    "\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3   %2F5   \xB3  %2F6    \xB3  %2F7   \xB3   %2F8     \xB3   %2F9    \xB3 %3Esc  \xB3",
    "\xB3 &6Across \xB3 &5Width  \xB3 &5Lines \xB3 &7Default  \xB3 &7Ad Line \xB3 &4Quit \xB3",
    "\xB3        \xB3        \xB3       \xB3 &8Settings \xB3         \xB3      \xB3",
    "\xC3" RULE8 "\xC1" RULE8 "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1" RULE8 "\xC4\xC4\xC1" RULE8
    "\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3 &9Ad Line :                                           \xB3",
    "\xC0" RULE8 RULE8 RULE8 RULE8 RULE8 RULE8 "\xC4\xC4\xC4\xC4\xC4\xD9",
};
#undef RULE8

constexpr const char* kFieldTexts[kLabelFieldCount] = {
    "1  Name        ", "2  Company     ", "3  Address 1   ", "4  Address 2   ", "5  Phone #1    ",
    "6  Phone #2    ", "7  City,St,Zip ", "8  City,State  ", "9  Zip         ", "0  Notes       ",
};

// The widest label width code for a number of labels across.
int widest_code(int across) { return across <= 1 ? 4 : (across == 2 ? 3 : 2); }

bool selected(int field) { return label_format().field_flags[field] != 0; }

void draw_entry(int field, bool highlighted) {
    const bool on = selected(field);
    const int foreground = highlighted ? (on ? kYellow : kBlue) : (on ? kYellow : kLightCyan);
    const int background = highlighted ? kGrey : kBlack;
    const int row = kListRow + field;
    print_at(row, kListColumn, foreground, background, kFieldTexts[field]);
    set_cursor(row, kMarkColumn);
    put_cell(on ? kCheckMark : ' ', foreground, background);
}

void draw_field_list(int highlighted) {
    for (int f = 0; f < kLabelFieldCount; ++f) draw_entry(f, f == highlighted);
}

void draw_across() {
    char text[2] = {static_cast<char>('0' + label_format().labels_across % 10), '\0'};
    print_at(kValueRow, kAcrossColumn, kYellow, kBlack, text);
}

void draw_width() {
    print_at(kValueRow, kWidthColumn, kYellow, kBlack, label_width_text(label_format().width_code));
}

void draw_lines() {
    const LabelFormat& f = label_format();
    char text[4];
    if (f.lines_per_label == kRotaryCard)
        std::snprintf(text, sizeof text, "%s", f.width_code == 4 ? "R5" : "R4");
    else std::snprintf(text, sizeof text, " %d", f.lines_per_label % 10);
    print_at(kValueRow, kLinesColumn, kYellow, kBlack, text);
}

void draw_values() {
    draw_across();
    draw_width();
    draw_lines();
}

void draw_ad_line() {
    const char* ad = label_format().ad_line;
    if (ad[0] == '\0') return;
    set_cursor(kAdLineRow, kAdLineColumn);
    put_cells(kAdLineLength, ' ', kBlack, kGrey);
    char text[kAdLineLength + 1];
    std::snprintf(text, sizeof text, "%s", ad);
    print_at(kAdLineRow, kAdLineColumn, kBlack, kGrey, text);
}

void draw_screen(int highlighted) {
    for (int row = 0; row < 24; ++row) {
        window_goto(row, 1);
        help_line(kFrame[row]);
    }
    draw_field_list(highlighted);
    draw_values();
    draw_ad_line();
}

// City,St,Zip and the two fields it stands for exclude each other.
bool excluded(int field) {
    if (field == kLabelCityStZip) return selected(kLabelCityState) || selected(kLabelZip);
    if (field == kLabelCityState || field == kLabelZip) return selected(kLabelCityStZip);
    return false;
}

void toggle(int field) {
    int& flag = label_format().field_flags[field];
    if (flag != 0) flag = 0;
    else if (excluded(field)) sound_tone(kRefusalFrequency, kRefusalTicks);
    else flag = 1;
    draw_entry(field, true);
}

void move_bar(int& highlighted, int to) {
    draw_entry(highlighted, false);
    highlighted = (to + kLabelFieldCount) % kLabelFieldCount;
    draw_entry(highlighted, true);
}

void next_across() {
    LabelFormat& f = label_format();
    if (f.width_code >= 3) return;  // 4 and 5 inch labels are printed one or two across
    f.labels_across = f.labels_across >= 5 ? 1 : f.labels_across + 1;
    draw_across();
}

void next_width() {
    LabelFormat& f = label_format();
    f.width_code = f.width_code >= widest_code(f.labels_across) ? 0 : f.width_code + 1;
    draw_width();
    if (f.lines_per_label == kRotaryCard) {
        f.lines_per_label = 6;  // a card exists only in its own width
        draw_lines();
    }
}

void next_lines() {
    LabelFormat& f = label_format();
    const bool card_possible = f.width_code >= 3 && f.labels_across == 1;
    if (f.lines_per_label >= kRotaryCard) f.lines_per_label = 1;
    else if (f.lines_per_label == 6) f.lines_per_label = card_possible ? kRotaryCard : 1;
    else ++f.lines_per_label;
    draw_lines();
}

void default_settings(int highlighted) {
    LabelFormat& f = label_format();
    f.lines_per_label = 5;
    f.labels_across = 1;
    f.width_code = 0;
    draw_values();
    for (int& flag : f.field_flags) flag = 0;
    for (int field : {kLabelName, kLabelCompany, kLabelAddress1, kLabelCityState, kLabelZip})
        f.field_flags[field] = 1;
    draw_field_list(highlighted);
}

void edit_ad_line() {
    char* ad = label_format().ad_line;
    ad[kAdLineLength] = '\0';
    set_cursor(kAdLineRow, kAdLineColumn);
    put_cells(kAdLineLength, ' ', kBlack, kGrey);
    print_at(kAdLineRow, kAdLineColumn, kBlack, kGrey, ad);
    set_cursor(kAdLineRow, kAdLineColumn);
    cursor_on();
    field_input(kAdLineLength, ad, {.beep = false, .end_when_full = false, .kind = kFieldAny});
    cursor_off();
    if (ad[0] == '\0') {
        set_cursor(kAdLineRow, kAdLineColumn);
        put_cells(kAdLineLength, ' ', kLightCyan, kBlack);
    }
}

void restore_from_disk(int highlighted) {
    settings_file_reload();
    draw_field_list(highlighted);
    draw_values();
}

// Carries out one character key; false for Escape.
bool character_key(int code, int& highlighted) {
    if (code == key::kEscape) return false;
    if (code == key::kEnter) toggle(highlighted);
    if (code >= '0' && code <= '9') {
        move_bar(highlighted, code == '0' ? kLabelNotes : code - '1');
        toggle(highlighted);
    }
    return true;
}

void extended_key(int scan, int& highlighted) {
    switch (scan) {
        case key::kScanF1: help_show(&kHelpDesign, 1); break;
        case key::kScanUp:
        case key::kScanLeft: move_bar(highlighted, highlighted - 1); break;
        case key::kScanDown:
        case key::kScanRight: move_bar(highlighted, highlighted + 1); break;
        case key::kScanF5: next_across(); break;
        case key::kScanF6: next_width(); break;
        case key::kScanF7: next_lines(); break;
        case key::kScanF8: default_settings(highlighted); break;
        case key::kScanF9: edit_ad_line(); break;
        case key::kScanPgDn: settings_file_write(); break;
        case key::kScanPgUp: restore_from_disk(highlighted); break;
        default: break;
    }
}

}  // namespace

int design_screen() {
    {
        OpenWindow window(window_open({.top = 0,
                                       .left = 9,
                                       .rows = 24,
                                       .columns = 70,
                                       .text_foreground = kYellow,
                                       .text_background = kBlack}));
        int highlighted = kLabelName;
        if (window) draw_screen(highlighted);
        for (;;) {
            int code = 0;
            const int extended = show_test_label(code);
            if (extended) extended_key(code, highlighted);
            else if (!character_key(code, highlighted)) break;
        }
    }
    show_lines();
    show_across();
    show_width();
    return 1;
}
