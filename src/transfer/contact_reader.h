// An import file read contact by contact, with no screen: the program's SDF, mail-merge and
// delimited files, CSV files with a header row (or without one, positional as the delimited
// import), and vCard files. The screen's import and the command line's both read through it.
//
// Invariants:
//  1. Every value reaches the record through contact_values (cut to its field and counted).
//  2. The file's code page is chosen before the first line is read; every line (or vCard
//     value) is converted from it into code page 437, the characters without a PC form counted.
//  3. The separator and the header row are found on the first line of a delimited file; a
//     header row never becomes a contact.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/code_pages.h"
#include "transfer/column_names.h"
#include "transfer/contact_values.h"
#include "transfer/import_lines.h"
#include "transfer/transfer_formats.h"
#include "transfer/vcard_read.h"

// Formats beyond the Export menu's four: the command line's CSV (every field, a header row)
// and vCard.
constexpr int kFormatCsv = 4;
constexpr int kFormatVcard = 5;

struct ReaderSettings {
    int format = kFormatDelimited;  // kFormatSdf, kFormatMailMerge, kFormatDelimited, kFormatCsv
                                    // or kFormatVcard
    TextCharset charset = TextCharset::kCp437;  // the file's (not kAuto)
    SelectedFields fields;  // the positional values of a delimited line without a header row
};

class ContactReader {
public:
    ContactReader(FILE* stream, const ReaderSettings& settings);
    // 1 with the next contact in `record`; 2 for a line that is not imported (why() says why);
    // 0 at the end of the data; -1 when the file could not be read.
    int next(uint8_t* record);
    // The line the last contact (or refusal) came from, counting from 1.
    long line() const { return line_; }
    const char* why() const { return why_; }
    ImportCounts& counts() { return counts_; }
    // What the first line showed: a header row (and its columns), the separator.
    bool header_row() const { return header_; }
    char separator() const { return separator_; }
    const ColumnMap& columns() const { return columns_; }
    const ReaderSettings& settings() const { return settings_; }

private:
    int next_line(std::string& text);
    int next_card(uint8_t* record);
    ImportReader reader_;
    ReaderSettings settings_;
    ImportCounts counts_;
    long line_ = 0;        // the line of the contact
    long lines_read_ = 0;  // lines taken from the file
    const char* why_ = "";
    bool first_ = true;
    bool header_ = false;
    char separator_ = ',';
    ColumnMap columns_;
    VcardReader vcard_;
    std::string raw_, converted_;
    std::vector<std::string> values_;
};

// The format a file name's extension gives (".sdf", ".mlr", ".del", ".csv", ".txt", ".vcf",
// ".vcard", any case); -1 for another one.
int format_of_extension(const std::string& path);

// The code page an import reads the open file in (import_charset): for kAuto the file is read
// once to its end (or its 1Ah) and the stream put back at its start. `readable` is false when
// the reading failed.
TextCharset file_charset(FILE* stream, TextCharset chosen, bool& readable);
