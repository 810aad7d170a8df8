// The text formats of export and import: the SDF record (all thirteen fields in fixed columns),
// the selected-field record of the mail-merge, delimited and ASCII formats, and the parsers
// that read SDF, mail-merge and delimited lines back into a record.
//
// Everything here works on code page 437 bytes; the character set of the file is the caller's
// concern (utf8_text.h). A line handed to a parser holds no line end.
//
// Invariants:
//  1. Every line written ends with CR LF; an SDF line is 215 characters before it.
//  2. A parser writes only inside the record's field slots: each value NUL-terminated within its
//     slot and the rest of the slot zero, whatever the line holds.
//  3. A mail-merge or delimited value read back from a line written here is the value that was
//     written: commas and double quotes inside values are quoted, not lost.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/label_format.h"
#include "core/mailing_list.h"

// Format numbers, as the Export menu numbers its items (Import offers the first three).
constexpr int kFormatSdf = 0;
constexpr int kFormatMailMerge = 1;
constexpr int kFormatDelimited = 2;
constexpr int kFormatAscii = 3;
constexpr int kExportFormatCount = 4;
constexpr int kImportFormatCount = 3;

// The extension appended to the name the user types: ".SDF", ".MLR", ".DEL", ".ASC".
const char* format_extension(int format);

// The SDF record: the thirteen fields in this order, each blank-padded to its width.
//   COLUMNS FIELD       WIDTH
//     1- 30 company        30
//    31- 55 address 1      25
//    56- 80 address 2      25
//    81-100 city           20
//   101-102 state           2
//   103-112 ZIP code       10
//   113-126 phone 1        14
//   127-130 extension       4
//   131-144 phone 2        14
//   145-184 notes          40
//   185-190 key             6
//   191-205 last name      15
//   206-215 first name     10
constexpr int kSdfFieldCount = 13;
constexpr int kSdfLineLength = 215;
extern const FieldSlot kSdfFields[kSdfFieldCount];

// The values of the selected-field record, in order, from the label field flags: company,
// address 1, address 2, city/state/ZIP (City,St,Zip), city/state (City,State), ZIP, phone 1 and
// extension, phone 2, notes as selected, then always last name and first name. The Name flag
// makes no difference; the key is never one of them.
constexpr int kMostSelectedValues = 15;
struct SelectedFields {
    FieldSlot slots[kMostSelectedValues] = {};
    int count = 0;
};
SelectedFields selected_fields(const LabelFormat& format);

// Writers: each appends to `out`.
// The text, then blanks up to `width` (a longer text is cut to the width).
void write_padded(std::string& out, std::string_view text, int width);
// A delimited file's value: in double quotes, inner quotes doubled, when it holds a comma, a
// double quote or a line-end character; otherwise as it stands.
void write_delimited_value(std::string& out, std::string_view value);
// One SDF line with its line end.
void write_sdf_record(std::string& out, const uint8_t* record);
// The record in the format: SDF, or the selected-field record as one mail-merge line (every
// value in double quotes, inner quotes doubled), one delimited line (a value holding a comma, a
// double quote or a line-end character in double quotes, inner quotes doubled; every other
// value as it stands) or ASCII lines (one value a line).
void write_export_record(std::string& out, int format, const uint8_t* record,
                         const SelectedFields& fields);

// Parsers.
// Removes the blanks at the end of the text (an all-blank text becomes empty).
void trim_trailing_blanks(char* text);
// Fills the thirteen fields by column, each while the line lasts, trailing blanks removed.
// A Key that starts with byte 1 (the header record's mark) is stored empty.
void parse_sdf_line(std::string_view line, uint8_t* record);
// Takes one mail-merge or delimited value off the line at `position` into the field, cut to
// the field's width, and returns the position after it (after its comma). A comma ends an
// unquoted value; a quoted value runs to its closing quote, a doubled quote inside standing for
// one, commas kept; characters between the closing quote and the comma belong to the value.
size_t parse_value(std::string_view line, size_t position, uint8_t* record, FieldSlot slot);
// The selected-field record of a mail-merge or delimited line: one value for each field in
// order while the line lasts; values beyond the last field are dropped.
void parse_selected_line(std::string_view line, uint8_t* record, const SelectedFields& fields);
