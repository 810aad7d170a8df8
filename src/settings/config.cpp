// The configuration file's reader and writer, the built-in settings and the start-up rule.
#include "settings/config.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/printer_options.h"
#include "core/program_state.h"
#include "platform/machine/dos_stdio.h"

namespace {
constexpr int kMessageCannotOpen = 56;  // "Couldn't open configuation file."

// The text lines 1-12: the default-record field of each line and the longest text read back.
struct TextLine {
    FieldSlot slot;
    int limit;
};
constexpr TextLine kTextLines[] = {
    {kCompany, 30}, {kAddress1, 25}, {kAddress2, 25}, {kCity, 20},   {kState, 2}, {kZip, 10},
    {kKey, 6},      {kLast, 15},     {kFirst, 10},    {kPhone1, 14}, {kExt, 4},   {kNotes, 15},
};
constexpr int kLongestLimit = 30;
// A line longer than its limit loses at most this many more characters, its line end
// included; anything still left of it is taken as the next line.
constexpr int kDiscardLength = 9;

constexpr bool limits_fit_slots() {
    for (const TextLine& line : kTextLines)
        if (line.limit < 1 || line.limit >= line.slot.size || line.limit > kLongestLimit)
            return false;
    return true;
}
static_assert(sizeof kTextLines / sizeof kTextLines[0] == 12, "twelve text lines");
static_assert(limits_fit_slots(), "every limit leaves room for the NUL inside its slot");

// The built-in sample sender.
struct BuiltInText {
    FieldSlot slot;
    const char* text;
};
constexpr BuiltInText kBuiltInTexts[] = {
    {kCompany, "Harbor Light Supply Co."},
    {kAddress1, "1200 Lakeview Avenue"},
    {kAddress2, "Suite 310"},
    {kCity, "Madison"},
    {kState, "WI"},
    {kZip, "53703-2215"},
    {kKey, "Author"},
    {kLast, "Morgan"},
    {kFirst, "Ellen"},
    {kPhone1, "(608) 555-0142"},
    {kExt, ""},
    {kNotes, "MIS"},
};

// The four groups of settings the file holds, wherever they live (the program's own, or a
// copy a re-read fills).
struct Settings {
    uint8_t* default_record;
    LabelFormat& label;
    ColourScheme& scheme;
    PrinterOptions& printer;
};

Settings live_settings() {
    return Settings{default_record(), label_format(), colours(), printer_options()};
}

void put_field(uint8_t* record, FieldSlot slot, const char* text, size_t length) {
    if (length > static_cast<size_t>(slot.size - 1)) length = static_cast<size_t>(slot.size - 1);
    std::memset(record + slot.offset, 0, static_cast<size_t>(slot.size));
    std::memcpy(record + slot.offset, text, length);
}

// One text line into its field: false at the end of the file.
bool read_text_line(FILE* file, uint8_t* record, const TextLine& line) {
    char buffer[kLongestLimit + 1];
    if (std::fgets(buffer, line.limit + 1, file) == nullptr) return false;
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        --length;
    } else {
        // The line was longer than the limit: drop a little more of it (at the end of the
        // file this reads nothing, and the end is reported below).
        char discard[kDiscardLength + 1];
        const char* dropped = std::fgets(discard, sizeof discard, file);
        (void)dropped;
    }
    put_field(record, line.slot, buffer, length);
    return !std::feof(file);
}

// One number as formatted input reads "%d": white space skipped, an optional sign, digits.
// A number outside -32768..32767 (the settings are 16-bit) is refused like a non-number.
bool read_number(FILE* file, int& value) {
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c)) c = std::fgetc(file);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::fgetc(file);
    }
    if (c == EOF || !std::isdigit(c)) return false;
    long magnitude = 0;
    bool too_large = false;
    while (c != EOF && std::isdigit(c)) {
        if (!too_large) magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768) too_large = true;
        c = std::fgetc(file);
    }
    if (c != EOF) std::ungetc(c, file);
    if (too_large || (!negative && magnitude > 32767)) return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool read_numbers(FILE* file, int* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!read_number(file, values[i])) return false;
    return true;
}

bool is_foreground(int colour) { return colour >= 0 && colour <= 31; }
bool is_background(int colour) { return colour >= 0 && colour <= 7; }

// Reads the whole file into `into`, group by group; a group that fails leaves its values
// unchanged. False at the first failure.
bool read_settings(FILE* file, const Settings& into) {
    for (const TextLine& line : kTextLines)
        if (!read_text_line(file, into.default_record, line)) return false;

    int flags[kLabelFieldCount];
    if (!read_numbers(file, flags, kLabelFieldCount)) return false;
    for (int i = 0; i < kLabelFieldCount; ++i) into.label.field_flags[i] = flags[i];

    int label[3];  // labels across, lines per label, width code
    if (!read_numbers(file, label, 3) || !label_numbers_valid(label[0], label[1], label[2]))
        return false;
    into.label.labels_across = label[0];
    into.label.lines_per_label = label[1];
    into.label.width_code = label[2];

    int menu[2];  // foreground, background
    if (!read_numbers(file, menu, 2) || !is_foreground(menu[0]) || !is_background(menu[1]))
        return false;
    into.scheme.menu_foreground = menu[0];
    into.scheme.menu_background = menu[1];

    int screen[4];  // screen foreground, screen background, field names, box borders
    if (!read_numbers(file, screen, 4) || !is_foreground(screen[0]) || !is_background(screen[1]) ||
        !is_foreground(screen[2]) || !is_foreground(screen[3]))
        return false;
    into.scheme.screen_foreground = screen[0];
    into.scheme.screen_background = screen[1];
    into.scheme.field_names = screen[2];
    into.scheme.box_borders = screen[3];

    int last[5];  // setting prompts, settings, memo background, Epson, memo heading
    if (!read_numbers(file, last, 5) || !is_foreground(last[0]) || !is_foreground(last[1]) ||
        !is_background(last[2]))
        return false;
    into.scheme.setting_prompts = last[0];
    into.scheme.settings = last[1];
    into.scheme.memo_background = last[2];
    into.printer.epson = last[3];
    into.printer.memo_heading = last[4];
    return true;
}

int read_file_into(const Settings& into) {
    FILE* file = dos::dos_fopen(kConfigFileName, "r");
    if (file == nullptr) return 0;
    const bool whole = read_settings(file, into);
    std::fclose(file);
    return whole ? 1 : 0;
}

void write_settings(FILE* file, const Settings& from) {
    for (const TextLine& line : kTextLines)
        std::fprintf(file, "%.*s\n", line.limit, field_text(from.default_record, line.slot));
    for (int flag : from.label.field_flags) std::fprintf(file, "%d ", flag);
    std::fprintf(file, "\n%d %d %d\n", from.label.labels_across, from.label.lines_per_label,
                 from.label.width_code);
    const ColourScheme& s = from.scheme;
    std::fprintf(file, "%d %d\n", s.menu_foreground, s.menu_background);
    std::fprintf(file, "%d %d %d %d\n", s.screen_foreground, s.screen_background, s.field_names,
                 s.box_borders);
    std::fprintf(file, "%d %d %d\n", s.setting_prompts, s.settings, s.memo_background);
    std::fprintf(file, "%d %d\n", from.printer.epson, from.printer.memo_heading);
}
}  // namespace

int config_read() { return read_file_into(live_settings()); }

void config_write() {
    FILE* file = dos::dos_fopen_replacement(kConfigFileName);
    if (file == nullptr) {
        error_box(kMessageCannotOpen);
        return;
    }
    write_settings(file, live_settings());
    if (dos::dos_fcommit(file, kConfigFileName) != 0) error_box(kMessageCannotOpen);
}

void config_defaults() {
    uint8_t* record = default_record();
    std::memset(record, 0, kRecordLength);
    for (const BuiltInText& value : kBuiltInTexts)
        put_field(record, value.slot, value.text, std::strlen(value.text));

    LabelFormat& label = label_format();
    const LabelFormat built_in{};
    std::memcpy(label.field_flags, built_in.field_flags, sizeof label.field_flags);
    label.labels_across = built_in.labels_across;
    label.lines_per_label = built_in.lines_per_label;
    label.width_code = built_in.width_code;

    colours() = ColourScheme{};
    printer_options() = PrinterOptions{};
}

int config_reload() {
    uint8_t record[kRecordLength];
    std::memcpy(record, default_record(), kRecordLength);
    LabelFormat label = label_format();
    ColourScheme scheme = colours();
    PrinterOptions printer = printer_options();
    if (read_file_into(Settings{record, label, scheme, printer}) == 0) return 0;

    std::memcpy(default_record(), record, kRecordLength);
    label_format() = label;
    colours() = scheme;
    printer_options() = printer;
    return 1;
}
