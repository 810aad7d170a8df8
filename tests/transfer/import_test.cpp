// Import through its menu: a table of files (their values, line ends, end marks and character
// sets) read into a new list, the round trip from every importable export format, the name
// refusals and a missing file, a read-only list left with Escape, and a commit that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "platform/machine/machine.h"
#include "support/program_fixture.h"
#include "transfer/busy_clock_host.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "transfer/import_lines.h"
#include "transfer/transfer_records.h"

namespace {

using Texts = std::vector<std::string>;

class Import : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        fresh_list("CLIENTS");
    }
    void TearDown() override {
        keyed::keyed_store_fail_writes(-1, true);
        ProgramFixture::TearDown();
    }
    // A fresh program with the new empty list NAME loaded and Company alone selected.
    void fresh_list(const char* name) {
        reset_program_state();
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
        start_program();
        load_empty_list(name, "Imported", {kLabelCompany});
    }
    bool import_with(const std::string& keys) {
        host.type(keys);
        return run([] { import_menu(); });
    }
    // The contacts of the loaded list as record_text, sorted.
    Texts contacts() const {
        Texts out;
        for (const auto& r : list_records(app().current_file_name, kIndexLastName))
            if (!is_header_record(r.data())) out.push_back(record_text(r.data()));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string error_shown() const { return text_at(11, 15, 50); }
    std::string records_shown() const { return text_at(2, 50, 5); }
};

struct FileCase {
    const char* what;
    int format;  // key in the IMPORT menu
    std::string bytes;
    Texts expected;            // sorted
    const char* closing = "";  // the keys for the boxes the import closes with
};

TEST_F(Import, FilesOfEveryShape) {
    const std::string c290(290, 'C');
    const std::string sdf_300 = std::string(30, 'S') + std::string(160, ' ') + "Smith" +
                                std::string(10, ' ') + "John      " + std::string(86, 'x');
    const FileCase cases[] = {
        {"empty values keep their place", 'd', "A,,C\r\n", {"company=A first=C"}},
        {"quoted commas",
         'd',
         "\"Acme, Inc.\",Smith,John\r\n",
         {"company=Acme, Inc. last=Smith first=John"}},
        {"doubled quotes",
         'm',
         "\"Say \"\"hi\"\"\",\"Smith\",\"John\"\r\n",
         {"company=Say \"hi\" last=Smith first=John"}},
        {"a 300-character line is one record",
         'd',
         c290 + ",Smith,John\r\n",
         {"company=" + c290.substr(0, 30) + " last=Smith first=John"},
         "  "},  // the value cut, in two boxes
        {"a 300-character SDF line",
         's',
         sdf_300 + "\r\n",
         {"company=" + std::string(30, 'S') + " last=Smith first=John"}},
        {"a last line without its end",
         'd',
         "A,B,C\r\nD,E,F",
         {"company=A last=B first=C", "company=D last=E first=F"}},
        {"LF line ends",
         'd',
         "A,B,C\nD,E,F\n",
         {"company=A last=B first=C", "company=D last=E first=F"}},
        {"1Ah ends the data",
         'd',
         "A,B,C\r\n\x1A"
         "D,E,F\r\n",
         {"company=A last=B first=C"}},
        {"a byte-order mark is skipped",
         'd',
         "\xEF\xBB\xBF"
         "A,B,C\r\n",
         {"company=A last=B first=C"}},
        {"UTF-8 accents become code page 437",
         'd',
         "M\xC3\xBCller,Jos\xC3\xA9,\xC3\x85sa\r\n",
         {"company=M\x81ller last=Jos\x82 first=\x8Fsa"}},
        {"code page 437 letters and boxes stay",
         'd',
         "M\x81ller \xC9\xCD\xBB,Jos\x82,\xB3\r\n",
         {"company=M\x81ller \xC9\xCD\xBB last=Jos\x82 first=\xB3"}},
        {"a blank line adds an empty record",
         'd',
         "A,B,C\r\n\r\nD,E,F\r\n",
         {"", "company=A last=B first=C", "company=D last=E first=F"}},
        {"too many values are dropped", 'd', "A,B,C,D,E\r\n", {"company=A last=B first=C"}},
        {"a line of separators only", 'd', ",,,,,\r\n", {""}},
        {"an empty file adds nothing", 'd', "", {}},
        {"a header row maps the columns by name and is not a contact",
         'd',
         "\xEF\xBB\xBFLast Name,First Name,City,Company\r\nSmith,Anna,Boston,Acme\r\n",
         {"company=Acme city=Boston last=Smith first=Anna"}},
        {"a header row in a mail-merge file",
         'm',
         "\"Surname\",\"Given Name\",\"Organization\"\r\n"
         "\"Jones\",\"Bo\",\"Northstar\"\r\n",
         {"company=Northstar last=Jones first=Bo"}},
        {"semicolons, as a German Excel separates",
         'd',
         "Acme;Smith;John\r\nBeta, Inc.;Jones;Bo\r\n",
         {"company=Acme last=Smith first=John", "company=Beta, Inc. last=Jones first=Bo"}},
        {"tabs", 'd', "Acme\tSmith\tJohn\r\n", {"company=Acme last=Smith first=John"}},
        {"a US ZIP without its dash",
         'd',
         "Last,Zip,City\r\nLee,14201,Buffalo\r\nKim,142011234,X\r\n",
         {"city=Buffalo zip=14201- last=Lee", "city=X zip=14201-1234 last=Kim"}},
        {"CR line ends",
         'd',
         "A,B,C\rD,E,F\r",
         {"company=A last=B first=C", "company=D last=E first=F"}},
        {"CR, LF and CR LF mixed",
         's',
         "A\rB\nC\r\nD",
         {"company=A", "company=B", "company=C", "company=D"}},
        {"a line break inside quotes is a blank",
         'd',
         "\"12 Main St\r\nSuite 4\",Smith,John\r\n\"A\nB\",\"C\rD\",E\r\n",
         {"company=12 Main St Suite 4 last=Smith first=John", "company=A B last=C D first=E"}},
        {"a mail-merge value over two lines",
         'm',
         "\"Say \"\"hi\r\nthere\"\"\",\"Smith\",\"John\"\r\n",
         {"company=Say \"hi there\" last=Smith first=John"}},
        {"a closed quote does not hold the line",
         'd',
         "\"A\"x,B,C\r\nD,E,F\r\n",
         {"company=Ax last=B first=C", "company=D last=E first=F"}},
        {"UTF-16 little-endian with its mark",
         'd',
         std::string("\xFF\xFE"
                     "M\0\xFC\0l\0,\0B\0\r\0\n\0"
                     "D\0,\0E\0\r\0\n\0",
                     26),
         {"company=D last=E", "company=M\x81l last=B"}},
        {"UTF-16 big-endian with its mark",
         'd',
         std::string("\xFE\xFF"
                     "\0A\0,\0\xE9\0\r\0\n",
                     12),
         {"company=A last=\x82"}},
        {"a file of a byte-order mark only adds nothing", 'd', "\xEF\xBB\xBF", {}},
        {"a file of a UTF-16 mark only adds nothing", 'd', "\xFF\xFE", {}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_list("CLIENTS");
        std::remove(path_of("IN.DEL").c_str());
        const char* extension = c.format == 's' ? ".SDF" : c.format == 'm' ? ".MLR" : ".DEL";
        write_file(std::string("IN") + extension, c.bytes);
        ASSERT_TRUE(import_with(std::string(1, static_cast<char>(c.format)) + "in\r" + c.closing));
        EXPECT_EQ(contacts(), c.expected);
        EXPECT_EQ(app().record_count, static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::stoi(records_shown()), app().record_count);
    }
}

TEST_F(Import, CharactersWithoutAPcFormAreCounted) {
    write_file("IN.DEL", "\xE6\x97\xA5\xE6\x9C\xAC,\xE2\x82\xAC,Jo\r\n");  // two CJK, the euro
    host.type("din\r");
    EXPECT_FALSE(run([] { import_menu(); }));  // dry at the closing notice
    EXPECT_NE(error_shown().find("3 characters"), std::string::npos) << error_shown();
    EXPECT_EQ(contacts(), (Texts{"company=?? last=? first=Jo"}));
}

// The closing words: the values cut (two boxes: the error box holds 50 characters), then the
// lines refused.
TEST_F(Import, TheImportSaysWhatItCutAndRefused) {
    write_file("IN.DEL", std::string("A,B,C\r\nD") + '\0' +
                             "E\r\nCompany of more than thirty characters,Ok,Go\r\n"
                             "Co,Vandermeulen-Berg,X\r\n");
    host.type("din\r ");  // the refused line's box
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("2 values were longer than their field"), std::string::npos)
        << error_shown();
    fresh_list("CLIENTS");
    host.type("din\r  ");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("and were cut (first at line 3, Company)"), std::string::npos)
        << error_shown();
    fresh_list("CLIENTS");
    host.type("din\r   ");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("1 lines were refused"), std::string::npos) << error_shown();
    EXPECT_EQ(app().record_count, 3);
}

// PENROSTER_CHARSET chooses the code page: Windows-1252 for a file a spreadsheet wrote as
// "ANSI"; CP437 reads a code page 437 file whose box characters happen to form UTF-8 as it is.
TEST_F(Import, TheCodePageChosen) {
    struct Case {
        const char* charset;
        const char* bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"Windows-1252", "M\xFCller;J\xF6rg\r\n", "company=M\x81ller last=J\x94rg"},
        {"CP437", "\xC9\xB3,Box\r\n", "company=\xC9\xB3 last=Box"},
        {nullptr, "\xC9\xB3,Box\r\n", "company=? last=Box"},  // taken for UTF-8's U+0273
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset ? c.charset : "auto");
        if (c.charset) setenv("PENROSTER_CHARSET", c.charset, 1);
        fresh_list("CLIENTS");
        write_file("IN.DEL", c.bytes);
        import_with(c.charset ? "din\r" : "din\r ");
        unsetenv("PENROSTER_CHARSET");
        EXPECT_EQ(contacts(), Texts{c.expected});
    }
}

// Export, then import into a new list: the same records, for values with commas, quotes,
// blanks, empty fields and notes of the full 40 characters.
TEST_F(Import, RoundTripThroughEveryImportableFormat) {
    const std::string notes(40, 'n');
    const std::vector<Contact> records = {
        {"Adams", "Al", "Acme, Inc.", "1 \"Main\" St", "", "Springfield", "IL", "62701",
         "(217) 555-1212", "42", "", notes.c_str(), "A1"},
        {"O'Hara", "Bo", "\"Quoted\"", ",", "", "", "", "", "", "", "(555) 555-5555", "a, \"b\", c",
         ""},
        {"Clark", "", "", "", "Suite 9", " lead", "NY", "", "", "", "", "", "KEY"},
    };
    std::vector<std::vector<uint8_t>> rows;
    for (const Contact& f : records) rows.push_back(contact_record(f));
    for (const char format : {'s', 'm', 'd'}) {
        SCOPED_TRACE(format);
        const std::string source = std::string("SOURCE") + format;
        const std::string target = std::string("TARGET") + format;
        fresh_list(source.c_str());
        add_records(source.c_str(), rows);
        load_list(source.c_str(), 3);
        select_label_fields({kLabelCompany, kLabelAddress1, kLabelAddress2, kLabelCityStZip,
                             kLabelPhone1, kLabelPhone2, kLabelNotes});
        const LabelFormat kept = label_format();
        host.type(std::string(format == 's' ? "se" : std::string(1, format)) + "OUT\r");
        ASSERT_TRUE(run([] { export_menu(); }));
        const Texts exported = contacts();

        fresh_list(target.c_str());
        label_format() = kept;
        ASSERT_TRUE(import_with(std::string(1, format) + "OUT\r"));
        Texts expected = exported;
        if (format != 's') {  // the key is carried by SDF alone
            for (std::string& t : expected) {
                const size_t at = t.find(" key=");
                if (at != std::string::npos) t.erase(at, t.find(' ', at + 1) - at);
                // A US ZIP of five digits without its dash comes back in the record's form.
                const size_t zip = t.find("zip=62701 ");
                if (zip != std::string::npos) t.insert(zip + 9, "-");
            }
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(contacts(), expected);
        EXPECT_EQ(app().record_count, 3);
    }
}

TEST_F(Import, NamesAndMissingFiles) {
    host.type("dA*\r");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("INVALID FILE NAME"), std::string::npos) << error_shown();
    fresh_list("CLIENTS");
    host.type("dNONE\r");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("Couldn't open import file"), std::string::npos);
    fresh_list("CLIENTS");
    ASSERT_TRUE(import_with("d\r"));
    ASSERT_TRUE(import_with("\x1b"));
    EXPECT_EQ(contacts(), Texts{});
}

// A list opened read-only refuses every insert: the box shows why, Escape ends the import, any
// other key goes on with the next line. The list and the count stay as they were.
TEST_F(Import, ReadOnlyListAndEscape) {
    write_file("IN.DEL", "A,B,C\r\nD,E,F\r\nG,H,I\r\n");
    auto open_read_only = [this] {
        fresh_list("CLIENTS");
        AppState& a = app();
        uint16_t length = kRecordLength;
        record_call(kOpClose, a.list_position_block, nullptr, length, a.key_buffer, 0);
        char manager_name[kManagerNameSize];
        list_manager_name("CLIENTS", manager_name);
        std::memcpy(a.key_buffer, manager_name, sizeof manager_name);
        ASSERT_EQ(record_call(kOpOpen, a.list_position_block, nullptr, length, a.key_buffer, -2),
                  0);
    };
    open_read_only();
    host.type("din\r");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("ACCESS DENIED"), std::string::npos) << error_shown();

    open_read_only();
    const int waits = host.waits_for_key();
    ASSERT_TRUE(import_with("din\r\x1b"));
    EXPECT_EQ(host.waits_for_key() - waits, 5);  // menu, name, one box
    EXPECT_EQ(app().record_count, 0);

    open_read_only();
    ASSERT_TRUE(import_with("din\r    "));  // a box for every line, then their count
    EXPECT_EQ(app().record_count, 0);
    EXPECT_EQ(contacts(), Texts{});
}

// Esc at a box ends the import; the records added before it stay.
TEST_F(Import, EscapeKeepsTheRecordsAddedSoFar) {
    write_file("IN.DEL", std::string("A,B,C\r\nD") + '\0' +
                             "E\r\nCompany of more than thirty characters,Ok,Go\r\n"
                             "Co,Vandermeulen-Berg,X\r\n");
    ASSERT_TRUE(import_with("din\r\x1b"));
    EXPECT_EQ(contacts(), (Texts{"company=A last=B first=C"}));
    EXPECT_EQ(app().record_count, 1);
    EXPECT_EQ(std::stoi(records_shown()), 1);
}

// A commit the disk refuses: its status, then how many lines were not stored; the count holds
// only what was stored.
TEST_F(Import, FailedCommitSaysHowManyLinesWereLost) {
    write_file("IN.DEL", "A,B,C\r\nD,E,F\r\n");
    keyed::keyed_store_fail_writes(0, true);
    host.type("din\r");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("DISK FULL"), std::string::npos) << error_shown();
    keyed::keyed_store_fail_writes(-1, true);
    fresh_list("CLIENTS");
    keyed::keyed_store_fail_writes(0, true);
    host.type("din\r ");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("2 lines were not stored"), std::string::npos) << error_shown();
    EXPECT_EQ(app().record_count, 0);
    keyed::keyed_store_fail_writes(-1, true);
    EXPECT_EQ(contacts(), Texts{});
}

TEST_F(Import, TheCountGrowsAsTheImportRuns) {
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "Co,Last,First\r\n";
    write_file("IN.DEL", lines);
    BusyClockHost busy_host(2, 50, 5);  // the RECORDS value
    machine::machine_set_host(&busy_host);
    busy_host.type("din\r");
    const bool ended = run([] { import_menu(); });
    machine::machine_set_host(&host);
    ASSERT_TRUE(ended);
    EXPECT_EQ(app().record_count, 3000);
    int between = 0;
    for (const std::string& value : busy_host.seen) {
        const int n = std::atoi(value.c_str());
        if (n > 0 && n < 3000) ++between;
    }
    EXPECT_GT(between, 3);
}

// The reader gives the same lines whatever its read size, so a CR LF, a byte-order mark, a
// UTF-16 code unit or a quoted line break split between two reads is read as one.
TEST(ImportReaderTest, LinesAreTheSameForEveryReadSize) {
    struct Case {
        const char* what;
        std::string bytes;
        bool quoted;
        Texts lines;
    };
    const Case cases[] = {
        {"line ends", "A\r\nB\rC\nD\r\n\r\nE", false, {"A", "B", "C", "D", "", "E"}},
        {"quotes are data in SDF", "\"A\r\nB\"\r\n", false, {"\"A", "B\""}},
        {"quoted breaks", "\"A\r\nB\",\"\"\"C\nD\"\r\nE\r", true, {"\"A B\",\"\"\"C D\"", "E"}},
        {"an unquoted quote", "A\"B,C\r\nD", true, {"A\"B,C", "D"}},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "A\r\n",
         false,
         {"A"}},
        {"UTF-16 with 1Ah",
         std::string("\xFF\xFE"
                     "A\0\r\0\n\0\x1A\0B\0",
                     12),
         false,
         {"A"}},
        {"a lone surrogate and an odd byte",
         std::string("\xFE\xFF"
                     "\xD8\x00\0A\0",
                     7),
         false,
         {"\xEF\xBF\xBD"
          "A\xEF\xBF\xBD"}},
        {"1Ah", "A\r\x1A\nB", false, {"A"}},
    };
    for (const Case& c : cases) {
        for (size_t read_size = 1; read_size <= 8; ++read_size) {
            SCOPED_TRACE(std::string(c.what) + ", read size " + std::to_string(read_size));
            std::string bytes = c.bytes;
            FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
            ASSERT_NE(stream, nullptr);
            ImportReader reader(stream, read_size, c.quoted);
            Texts lines;
            std::string line;
            bool too_long = false;
            while (reader.next_line(line, too_long) == 1) lines.push_back(line);
            std::fclose(stream);
            EXPECT_EQ(lines, c.lines);
        }
    }
}

// A line of more than a megabyte is refused with its own box; the lines around it go in.
TEST_F(Import, ALineOverAMegabyteIsRefused) {
    write_file("IN.DEL", "A,B,C\r\n" + std::string(kLongestImportLine + 1, 'x') + "\r\nD,E,F\r\n");
    host.type("din\r");
    EXPECT_FALSE(run([] { import_menu(); }));
    EXPECT_NE(error_shown().find("Line 2 is over a megabyte"), std::string::npos) << error_shown();
    fresh_list("CLIENTS");
    ASSERT_TRUE(import_with("din\r  "));  // the line's box, then the count of lines refused
    EXPECT_EQ(contacts(), (Texts{"company=A last=B first=C", "company=D last=E first=F"}));
}

// The record on show and the list's position stay where they were.
TEST_F(Import, TheCurrentRecordStays) {
    add_records("CLIENTS", {contact_record({"Mills", "Ann"}), contact_record({"Zorn", "Zed"})});
    load_list("CLIENTS", 2);
    ASSERT_EQ(list_call(kOpGetNext, kIndexLastName), 0);  // Zorn
    write_file("IN.DEL", "A,Adams,Al\r\nB,Young,Yo\r\n");
    ASSERT_TRUE(import_with("din\r"));
    EXPECT_EQ(field_string(app().working_record, kLast), "Zorn");
    ASSERT_EQ(list_call(kOpGetPrevious, kIndexLastName), 0);
    EXPECT_EQ(field_string(app().working_record, kLast), "Young");
}

}  // namespace
