// The code pages of the text files other programs write and read: UTF-8, Windows-1252 (what a
// spreadsheet on Windows writes as "ANSI") and code page 437 (the PC's own), each converted to
// and from the code page 437 bytes the records hold.
//
// Invariants:
//  1. A character the target has no form for becomes "?", and is counted; nothing is dropped.
//  2. Code page 437 to code page 437 is the bytes as they are, both ways.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host/text_charset.h"

using machine::TextCharset;

// The name the program gives a code page in what it prints ("UTF-8", "Windows-1252", "CP437",
// "auto").
const char* charset_label(TextCharset charset);

// The code page an import reads a file in: `chosen` when it names one; for kAuto UTF-8 when the
// file starts with the byte-order mark or is valid UTF-8 with a character beyond ASCII, code
// page 437 otherwise.
TextCharset import_charset(TextCharset chosen, bool byte_order_mark, bool valid_utf8,
                           bool non_ascii);

// Appends the code page 437 form of `text` in `charset` (UTF-8, Windows-1252 or CP437) to
// `out`; the result is how many characters had no code page 437 form.
size_t text_to_cp437(TextCharset charset, std::string_view text, std::string& out);

// Appends `text` (code page 437) in `charset` to `out` (kAuto writes code page 437); the result
// is how many characters had no form there.
size_t cp437_to_text(TextCharset charset, std::string_view text, std::string& out);
