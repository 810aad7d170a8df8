// An export of a list named on the command line, without the screen: every contact in the
// order of the Last Name index, as CSV (a header row of the record's captions and every field,
// RFC 4180), vCard (one file, or one .vcf a contact in a directory), or the program's own SDF,
// mail-merge, delimited and ASCII lines, byte for byte as the Export menu writes them.
//
// Invariants:
//  1. A file is written beside its target and takes its place only when every contact went out
//     and all of it reached the disk; a failure leaves the target as it was.
//  2. The list is read on a read-only handle of its own: another run may have it open, and
//     nothing of it changes.
//  3. The CSV and vCard files are UTF-8 unless another code page is chosen (vCard is always
//     UTF-8); the program's own formats are code page 437 unless another is chosen.
#pragma once
#include <functional>
#include <string>

#include "transfer/code_pages.h"
#include "transfer/transfer_formats.h"

struct ListExportOptions {
    int format = 4;  // kFormatCsv (contact_reader.h), kFormatVcard, or kFormatSdf ... kFormatAscii
    TextCharset charset = TextCharset::kAuto;
    bool byte_order_mark = false;  // a UTF-8 CSV starts with the mark (what Excel looks for)
    int vcard_version = 3;
    std::string output = "-";  // a file, "-" for standard output, or a directory for vCard
    bool directory = false;    // one .vcf a contact in `output`
    SelectedFields fields;     // the values of the mail-merge, delimited and ASCII lines
    std::function<void(long written)> progress;
};

struct ListExportResult {
    int status = 0;  // the record manager's status when the list could not be read
    int error = 0;   // errno of a file that could not be written
    std::string failed_path;
    long written = 0;
    long unconverted = 0;  // characters with no form in the chosen code page
};

ListExportResult export_list(const std::string& name, const ListExportOptions& options);

// The CSV header row and one contact's row (code page 437, each with CR LF).
void write_csv_header(std::string& out);
void write_csv_record(std::string& out, const uint8_t* record);
