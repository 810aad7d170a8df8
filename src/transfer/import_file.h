// Import: the lines of an SDF, mail-merge or delimited text file added to the open mailing list,
// one record a line; its own export files and the CSV files spreadsheets and address books
// write.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The IMPORT sub-menu of Utilities: SDF, MailMerge, Delimited; the choice runs import_file with
// its number. Escape returns.
void import_menu();
// Runs an import in format 0-2 into the loaded list.
void import_file(int format);

// The lines of an import file, read whole whatever their length. A line ends at LF, with a CR
// before it dropped; the byte 1Ah or the end of the file ends the data, and a last line
// without a line end is a line. A line of more than kLongestImportLine bytes is marked too
// long, not kept (memory stays bounded whatever the file holds).
constexpr size_t kLongestImportLine = 1 << 20;

class ImportReader {
public:
    explicit ImportReader(FILE* stream) : stream_(stream) {}
    // 1 with the next line in `line`, 0 at the end of the data, -1 when the file could not be
    // read. `too_long` tells that the line was longer than kLongestImportLine (then `line` holds
    // its start only).
    int next_line(std::string& line, bool& too_long);

private:
    bool fill();
    FILE* stream_;
    char buffer_[1 << 16];
    size_t start_ = 0, end_ = 0;
    bool ended_ = false;  // end of file or 1Ah met
    bool failed_ = false;
};

// The record of one line in the format (the record buffer is cleared first): 0 with the record
// filled, 1 when the line is not a record line (it holds a NUL byte).
int read_import_line(std::string_view line, uint8_t* record, int format);
