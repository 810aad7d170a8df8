// Files other programs read and write: the mail-merge and delimited files of an export read by
// sqlite3's CSV import give the same values field for field, and the CSV sqlite3 writes from a
// table of contacts imports with every value in its field.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/machine/machine.h"
#include "support/program_fixture.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "transfer/transfer_records.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs sqlite3 on an in-memory database with the statements and dot-commands given (each one
// argument, single-quoted for the shell) and gives back what it printed.
std::string run_sqlite3(const std::vector<std::string>& arguments) {
    // The database is in memory and ends with the process, so nothing carries over from one call
    // to the next: each call has to create and fill its own tables.
    std::string command = "sqlite3 -batch :memory:";
    for (const std::string& a : arguments) {
        std::string quoted = "'";
        // Inside single quotes the shell has no escape for a single quote, so one is written by
        // closing the quotes, adding \' and opening them again: O'Hara goes out as 'O'\''Hara'.
        // The SQL text literals passed here depend on this.
        for (const char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
        // pclose waits for the process and gives its exit status. A missing sqlite3 shows up here
        // as well, because the shell itself starts and then exits with 127.
        EXPECT_EQ(pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "sqlite3 could not be started";
    }
    return out;
}

// Rows printed with the unit separator between values and the record separator after a row.
Rows split_rows(const std::string& printed) {
    Rows rows;
    // A row starts with one empty value, so it has one more value than separators: "a", separator,
    // end of row gives {"a", ""}. Empty values at either end are therefore counted.
    std::vector<std::string> row(1);
    for (const char c : printed) {
        if (c == '\x1f') {
            row.emplace_back();
        } else if (c == '\x1e') {
            // A row is stored when its record separator arrives; text after the last separator is
            // not returned.
            rows.push_back(row);
            row.assign(1, "");
        } else {
            row.back() += c;
        }
    }
    return rows;
}

// Names the columns for CREATE TABLE: columns(3) gives "c0,c1,c2".
std::string columns(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? ",c" : "c") + std::to_string(i);
    return out;
}

const std::string kFullNotes(40, 'n');
const std::vector<Contact> kContacts = {
    {"Adams", "Al", "Acme, Inc.", "1 \"Main\" St", "", "Springfield", "IL", "62701",
     "(217) 555-1212", "42", "", kFullNotes.c_str(), "A1"},
    {"O'Hara", "Bo", "\"Quoted\"", ",", "", "", "", "", "", "", "", "a, \"b\", c", ""},
    {"Clark", "", "", "", "Suite 9", " lead", "NY", "", "", "", "", "", "KEY"},
};

class Sqlite3Csv : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        load_empty_list("CLIENTS", "Customers", {});
    }
};

TEST_F(Sqlite3Csv, ExportedFilesReadFieldForField) {
    std::vector<std::vector<uint8_t>> records;
    for (const Contact& f : kContacts) records.push_back(contact_record(f));
    add_records("CLIENTS", records);
    load_list("CLIENTS", 3);
    for (const int f : {kLabelCompany, kLabelAddress1, kLabelAddress2, kLabelCityStZip,
                        kLabelPhone1, kLabelPhone2, kLabelNotes})
        label_format().field_flags[f] = 1;
    const FieldSlot order[] = {kCompany, kAddress1, kAddress2, kCity,  kState, kZip,
                               kPhone1,  kExt,      kPhone2,   kNotes, kLast,  kFirst};
    // The rows in Last Name order, as the export writes them.
    Rows expected;
    for (const Contact* f : {&kContacts[0], &kContacts[2], &kContacts[1]}) {
        const std::vector<uint8_t> r = contact_record(*f);
        expected.emplace_back();
        for (const FieldSlot& slot : order) expected.back().push_back(field_string(r.data(), slot));
    }
    for (const char* format : {"m", "d"}) {
        SCOPED_TRACE(format);
        host.type(std::string(format) + "OUT\r");
        ASSERT_TRUE(run([] { export_menu(); }));
        const std::string file = path_of(format[0] == 'm' ? "OUT.MLR" : "OUT.DEL");
        const Rows rows = split_rows(
            run_sqlite3({"CREATE TABLE t(" + columns(12) + ");", ".import --csv " + file + " t",
                         ".separator \x1f \x1e", "SELECT * FROM t;"}));
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(Sqlite3Csv, CsvFromSqlite3ImportsIntoItsFields) {
    const std::string written = run_sqlite3(
        {"CREATE TABLE contacts(company, last, first);",
         "INSERT INTO contacts VALUES ('Acme, Inc.', 'O''Hara', 'Jo \"JJ\"'), ('', 'Empty', ''),"
         " (' Lead', 'Blank ', 'x,y,z'), ('Plain', 'Smith', 'John');",
         ".mode csv", "SELECT company, last, first FROM contacts;"});
    write_file("FROMSQL.DEL", written);
    // With Company alone selected, an import line is read as company, last, first, the same order
    // as the SELECT above.
    label_format().field_flags[kLabelCompany] = 1;
    // The name is typed in lower case and without an ending, and must still find FROMSQL.DEL.
    host.type("dfromsql\r");
    ASSERT_TRUE(run([] { import_menu(); }));
    std::vector<std::string> got;
    // The header record lies in the same file and comes back with the contacts, so it is left out.
    for (const auto& r : list_records("CLIENTS", kIndexLastName))
        if (!is_header_record(r.data())) got.push_back(record_text(r.data()));
    // The order is by last name, not the order of the rows in the file. Blanks at both ends
    // survive: "Blank " leaves two spaces before "first=".
    EXPECT_EQ(got, (std::vector<std::string>{"company= Lead last=Blank  first=x,y,z", "last=Empty",
                                             "company=Acme, Inc. last=O'Hara first=Jo \"JJ\"",
                                             "company=Plain last=Smith first=John"}));
    EXPECT_EQ(app().record_count, 4);
}

}  // namespace
