// The lines of an import file and the record each one gives: plain functions on bytes, with no
// screen, so that a fuzzer can drive them with any input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The lines of an import file, read whole whatever their length. A line ends at LF, with a CR
// before it dropped; the byte 1Ah or the end of the file ends the data, and a last line
// without a line end is a line. A line of more than kLongestImportLine bytes is marked too
// long, not kept (memory stays bounded whatever the file holds).
constexpr size_t kLongestImportLine = 1 << 20;

class ImportReader {
public:
    // `buffer_size` is the bytes read from the file at a time (at least 1).
    explicit ImportReader(FILE* stream, size_t buffer_size = 1 << 16)
        : stream_(stream), buffer_(buffer_size > 0 ? buffer_size : 1) {}
    // 1 with the next line in `line`, 0 at the end of the data, -1 when the file could not be
    // read. `too_long` tells that the line was longer than kLongestImportLine (then `line` holds
    // its start only).
    int next_line(std::string& line, bool& too_long);

private:
    bool fill();
    FILE* stream_;
    std::vector<char> buffer_;
    size_t start_ = 0, end_ = 0;
    bool ended_ = false;  // end of file or 1Ah met
    bool failed_ = false;
};

// The record of one line in the format (the record buffer is cleared first): 0 with the record
// filled, 1 when the line is not a record line (it holds a NUL byte).
int read_import_line(std::string_view line, uint8_t* record, int format);
