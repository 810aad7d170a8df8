// The lines of an import file and the record each one gives: plain functions on bytes, with no
// screen, so that a fuzzer can drive them with any input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/utf8_text.h"

// The lines of an import file, read whole whatever their length. CR, LF and CR LF each end a
// line; the byte 1Ah or the end of the file ends the data, and a last line without a line end
// is a line. With `quoted` (mail-merge and delimited files) a line break inside a value in
// double quotes is part of the value and becomes one blank. A byte-order mark at the start is
// not data; after a UTF-16 one the text is given as UTF-8. A line of more than
// kLongestImportLine bytes is marked too long, not kept (memory stays bounded whatever the file
// holds).
constexpr size_t kLongestImportLine = 1 << 20;

class ImportReader {
public:
    // `read_size` is the bytes read from the file at a time (at least 1).
    explicit ImportReader(FILE* stream, size_t read_size = 1 << 16, bool quoted = false)
        : stream_(stream), chunk_(read_size > 0 ? read_size : 1), quoted_(quoted) {}
    // With `keep`, a line break inside a quoted value stays in the value as one LF (for the
    // caller to split a street of two lines) in place of the blank.
    void keep_line_breaks(bool keep) { line_break_ = keep ? '\n' : ' '; }
    // 1 with the next line in `line`, 0 at the end of the data, -1 when the file could not be
    // read. `too_long` tells that the line was longer than kLongestImportLine (then `line` holds
    // its start only).
    int next_line(std::string& line, bool& too_long);

private:
    // Where a line stands in its values, for the line breaks inside quotes.
    enum class Quoting { ValueStart, Quoted, QuoteInQuoted, Unquoted };
    bool fill();
    // How many bytes of `text` come before its first CR or LF; `quoting` follows them.
    size_t scan(const char* text, size_t n, Quoting& quoting) const;
    void take_text(std::string_view bytes);
    FILE* stream_;
    std::vector<char> chunk_;
    bool quoted_;
    char line_break_ = ' ';  // what a line break inside a quoted value becomes
    std::string data_;       // text read and not yet given out, from start_
    size_t start_ = 0;
    std::string head_;  // the first bytes, until the byte-order mark is known
    bool started_ = false;
    std::unique_ptr<Utf16Decoder> utf16_;
    bool after_cr_ = false;  // the last byte taken was a CR: an LF right after it goes with it
    bool ended_ = false;     // end of file or 1Ah met
    bool failed_ = false;
};

// About how many lines the file holds, on the high side (a contact's line is hardly ever
// shorter than 16 bytes); the stream is left at its start.
uint32_t lines_expected(FILE* stream);

// The record of one line in the format (the record buffer is cleared first): 0 with the record
// filled, 1 when the line is not a record line (it holds a NUL byte).
int read_import_line(std::string_view line, uint8_t* record, int format);
