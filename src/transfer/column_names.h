// The header row of a delimited file: the names spreadsheets and address books give their
// columns (the program's own CSV export, LibreOffice and Excel sheets typed by hand, Google
// Contacts' and Outlook's CSV exports), each mapped to a field of the record.
//
// A name is compared with case, blanks and punctuation aside ("Phone #1", "phone1",
// "PHONE 1"). A line is a header row when its names give at least three of the record's
// fields.
//
// Mapping a row, always:
//  1. A column named for a record field (Last, First, Company, Address1, Address2, City, State,
//     Zip, Phone #1, Ext, Phone #2, Notes, Key) fills that field.
//  2. Of the addresses a row holds (business or work, the plain one, Google's numbered ones,
//     home, other), the work address comes before the plain one, which comes before home and
//     other: the first of them with a value fills Address1, Address2, City, State and Zip. A
//     street of two lines gives Address1 and Address2.
//  3. Phones not named Phone #1 or Phone #2 fill what those left empty, in the order work,
//     main, mobile, home, other: the first with a value Phone #1, the next Phone #2.
//  4. A full name ("Name", "Display Name") gives First and Last (split at its last blank) only
//     when the row has neither.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "transfer/contact_values.h"

enum class ColumnRole {
    kIgnored,
    kLast,
    kFirst,
    kFullName,
    kCompany,
    kStreet,  // a street of one or two lines
    kAddress1,
    kAddress2,
    kCity,
    kState,
    kZip,
    kPhone1,
    kExt,
    kPhone2,
    kPhone,  // a phone ranked among the others
    kNotes,
    kKey,
    kGroupLabel,  // the kind of a numbered address or phone ("Work", "Home")
};

struct HeaderColumn {
    ColumnRole role = ColumnRole::kIgnored;
    int group = 0;  // the address or numbered phone it belongs to
    int rank = 0;   // a phone's place among the phones; lower first
    std::string name;
};

struct ColumnMap {
    std::vector<HeaderColumn> columns;
};

// Maps the names of a first line; true when it is a header row (three fields or more named).
bool read_header(const std::vector<std::string>& names, ColumnMap& map);

// The texts of one row by the map (values beyond the header's columns are left out).
void map_row(const ColumnMap& map, const std::vector<std::string>& values, ContactTexts& out);

// The mapping in words, one column a line: "Family Name -> Last"; the columns left out last.
std::string describe_columns(const ColumnMap& map);
