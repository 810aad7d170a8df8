// Export through its menus: each format written from a small list byte for byte, the record
// order of the active index, the name prompt and its refusals, the overwrite question, an empty
// list, the SDF export of one key value, and a target whose writes fail (the old file kept).
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/host/host_files.h"
#include "platform/machine/machine.h"
#include "support/program_fixture.h"
#include "transfer/busy_clock_host.h"
#include "transfer/export_file.h"
#include "transfer/transfer_records.h"

namespace {

std::string pad(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// In Last Name order: Adams, Baker, Clark; added out of order.
const Contact kBaker = {"Baker", "Bo", "", "", "", "", "", "", "", "", "", "Says \"hi\"", "B2"};
const Contact kAdams = {"Adams", "Al",    "Acme, Inc.",     "1 Main St", "", "Springfield",
                        "IL",    "62701", "(217) 555-1212", "42",        "", "",
                        "A1"};
const Contact kClark = {"Clark", "Cy", "Zeta", "", "", "", "", "10001", "", "", "", "", "A1"};

class Export : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        make_list("CLIENTS", "Customers", {});
        add_records("CLIENTS",
                    {contact_record(kBaker), contact_record(kAdams), contact_record(kClark)});
        load_list("CLIENTS", 3);
        redraw_main_screen();
        LabelFormat& format = label_format();
        for (int& f : format.field_flags) f = 0;
        format.field_flags[kLabelCompany] = 1;
        format.field_flags[kLabelPhone1] = 1;
    }
    void TearDown() override {
        machine::host_file_calls_reset();
        ProgramFixture::TearDown();
    }
    // Runs the EXPORT menu on the keys; true when it returned.
    bool export_with(const std::string& keys) {
        host.type(keys);
        return run([] { export_menu(); });
    }
    std::string error_shown() const { return text_at(11, 15, 50); }
    // A fresh program with the list loaded again, the fields as the fixture set them.
    void restart() {
        const LabelFormat kept = label_format();
        reset_program_state();
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
        start_program();
        load_list("CLIENTS", 3);
        label_format() = kept;
    }
    // The names in the program's directory, sorted, blank-separated.
    std::string host_directory() const;
};

std::string Export::host_directory() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
        while (const dirent* e = readdir(d))
            // The store's journal files are the host's, not DOS names.
            if (e->d_name[0] != '.' && !std::strchr(e->d_name, '-')) names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

struct FormatCase {
    const char* keys;
    const char* file;
    std::string bytes;
};

TEST_F(Export, EveryFormatByteForByteInIndexOrder) {
    const std::string sdf_adams = pad("Acme, Inc.", 30) + pad("1 Main St", 25) + pad("", 25) +
                                  pad("Springfield", 20) + "IL" + pad("62701", 10) +
                                  "(217) 555-1212" + pad("42", 4) + pad("", 14) + pad("", 40) +
                                  pad("A1", 6) + pad("Adams", 15) + pad("Al", 10) + "\r\n";
    const std::string sdf_baker = pad("", 184) + pad("B2", 6) + pad("Baker", 15) + pad("Bo", 10);
    const std::string sdf_clark = pad("Zeta", 30) + pad("", 70) + "  " + pad("10001", 10) +
                                  pad("", 72) + pad("A1", 6) + pad("Clark", 15) + pad("Cy", 10);
    const FormatCase cases[] = {
        {"seOUT\r", "OUT.SDF",
         sdf_adams + sdf_baker.substr(0, 144) + pad("Says \"hi\"", 40) + sdf_baker.substr(184) +
             "\r\n" + sdf_clark + "\r\n"},
        {"mOUT\r", "OUT.MLR",
         "\"Acme, Inc.\",\"(217) 555-1212\",\"42\",\"Adams\",\"Al\"\r\n"
         "\"\",\"\",\"\",\"Baker\",\"Bo\"\r\n"
         "\"Zeta\",\"\",\"\",\"Clark\",\"Cy\"\r\n"},
        {"dOUT\r", "OUT.DEL",
         "\"Acme, Inc.\",(217) 555-1212,42,Adams,Al\r\n"
         ",,,Baker,Bo\r\n"
         "Zeta,,,Clark,Cy\r\n"},
        {"aOUT\r", "OUT.ASC",
         "Acme, Inc.\r\n(217) 555-1212\r\n42\r\nAdams\r\nAl\r\n"
         "\r\n\r\n\r\nBaker\r\nBo\r\n"
         "Zeta\r\n\r\n\r\nClark\r\nCy\r\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        load_list("CLIENTS", 3);
        ASSERT_TRUE(export_with(c.keys));
        EXPECT_EQ(read_file(c.file), c.bytes);
        // The last record exported is the current one.
        EXPECT_EQ(field_string(app().working_record, kLast), "Clark");
        restart();
    }
}

TEST_F(Export, ActiveIndexOrdersAndSelectsTheRecords) {
    struct Case {
        int index;
        const char* lines;
    };
    const Case cases[] = {
        {kIndexKey, "Adams,Al\r\nClark,Cy\r\nBaker,Bo\r\n"},
        {kIndexCompany, "Adams,Al\r\nClark,Cy\r\n"},  // Baker has no company
        {kIndexZipCode, "Clark,Cy\r\nAdams,Al\r\n"},
    };
    for (int& f : label_format().field_flags) f = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        app().active_index = c.index;
        ASSERT_TRUE(export_with(std::string("dK") + std::to_string(c.index) + "\r"));
        EXPECT_EQ(read_file("K" + std::to_string(c.index) + ".DEL"), c.lines);
    }
}

TEST_F(Export, OverwriteQuestion) {
    write_file("OUT.DEL", "old");
    ASSERT_TRUE(export_with("dOUT\rn\r"));
    EXPECT_EQ(read_file("OUT.DEL"), "old");
    ASSERT_TRUE(export_with("dOUT\r\r"));
    EXPECT_EQ(read_file("OUT.DEL"), "old");
    ASSERT_TRUE(export_with("dout\ry\r"));
    EXPECT_EQ(read_file("OUT.DEL").substr(0, 13), "\"Acme, Inc.\",");
}

TEST_F(Export, KeysTypedAheadOfTheOverwriteQuestionNeverAnswerIt) {
    write_file("OUT.DEL", "old");
    host.paste("dOUT\ry\r").type("n\r");
    ASSERT_TRUE(run([] { export_menu(); }));
    EXPECT_TRUE(host.script_empty());  // the n typed afterwards answered
    EXPECT_EQ(read_file("OUT.DEL"), "old");
}

TEST_F(Export, NamesThatAreNotPlainDosNamesAreRefused) {
    for (const char* name : {"A*", "A?", "..", "A.B", "A/B", "A B", "C:X", "\\X"}) {
        SCOPED_TRACE(name);
        restart();
        host.type(std::string("d") + name + "\r");
        EXPECT_FALSE(run([] { export_menu(); }));  // dry at the error box
        EXPECT_NE(error_shown().find("INVALID FILE NAME"), std::string::npos) << error_shown();
    }
    restart();
    ASSERT_TRUE(export_with("dA*\r "));
    EXPECT_EQ(host_directory(), "CLIENTS.PRX PRX.CFG");
}

TEST_F(Export, EmptyNameDoesNothingAndEscapeLeavesEveryMenu) {
    ASSERT_TRUE(export_with("d\r"));
    ASSERT_TRUE(export_with("\x1b"));
    ASSERT_TRUE(export_with("s\x1b"));
    ASSERT_TRUE(export_with("sk\r"));  // no key value: an empty file
    EXPECT_EQ(read_file(".SDF"), "");
    EXPECT_EQ(host_directory(), "CLIENTS.PRX PRX.CFG");
}

TEST_F(Export, EmptyListShowsNoDataAndLeavesAnEmptyFile) {
    make_list("EMPTY", "Nobody", {});
    load_list("EMPTY", 0);
    host.type("dOUT\r");
    EXPECT_FALSE(run([] { export_menu(); }));
    EXPECT_NE(error_shown().find("No data in mailing list file to output"), std::string::npos);
    restart();
    load_list("EMPTY", 0);
    ASSERT_TRUE(export_with("dOUT\ry\r "));
    EXPECT_EQ(read_file("OUT.DEL"), "");
}

TEST_F(Export, SdfOfOneKeyValue) {
    struct Case {
        const char* keys;
        std::vector<std::string> lasts;
    };
    const Case cases[] = {
        {"skA1\r", {"Adams", "Clark"}},
        {"skB2\r", {"Baker"}},
        {"skZZ\r", {}},
        {"scZeta\r", {"Clark"}},
        {"sc\r", {}},
        {"sz62701\r", {"Adams"}},
        {"sz9\r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        restart();
        std::remove(path_of("OUT.SDF").c_str());
        ASSERT_TRUE(export_with(std::string(c.keys, 2) + "OUT\r" + (c.keys + 2)));
        const std::string bytes = read_file("OUT.SDF");
        ASSERT_EQ(bytes.size() % 217, 0u);
        std::vector<std::string> lasts;
        for (size_t at = 0; at < bytes.size(); at += 217) {
            std::string last = bytes.substr(at + 190, 15);
            last.erase(last.find_last_not_of(' ') + 1);
            lasts.push_back(last);
        }
        EXPECT_EQ(lasts, c.lasts);
        // Back under the active index, on the last record read.
        EXPECT_EQ(app().active_index, kIndexLastName);
    }
}

// The export reads on a handle of its own and then puts the list's position on the last record
// it read (the last one written, or the one whose key ended the walk), under the active index:
// the next browse step goes on from there. One that read nothing leaves the record on show
// (Adams, the first) where it stood.
TEST_F(Export, TheListsPositionEndsOnTheLastRecordRead) {
    const struct {
        const char* keys;
        const char* current;
        const char* next;  // under Last Name, from the list's position
    } cases[] = {
        {"mOUT\r", "Clark", nullptr},
        {"skOUT\rB2\r", "Baker", "Clark"},
        {"szOUT\r62701\r", "Adams", "Baker"},
        // The record after Acme's under Company ends the walk: it is the last one read.
        {"scOUT\rAcme, Inc.\r", "Clark", nullptr},
        {"skOUT\rZZ\r", "Adams", "Baker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        restart();
        std::remove(path_of("OUT.SDF").c_str());
        std::remove(path_of("OUT.MLR").c_str());
        ASSERT_TRUE(export_with(c.keys));
        EXPECT_EQ(field_string(app().working_record, kLast), c.current);
        const int status = list_call(kOpGetNext, kIndexLastName);
        if (c.next == nullptr) {
            EXPECT_EQ(status, kStatusEndOfFile);
        } else {
            ASSERT_EQ(status, kStatusOk);
            EXPECT_EQ(field_string(app().working_record, kLast), c.next);
        }
    }
}

// PENROSTER_CHARSET=UTF-8 writes the code page 437 letters and boxes as UTF-8.
TEST_F(Export, Utf8WhenTheCharsetSaysSo) {
    add_records("CLIENTS", {contact_record({"M\x81ller", "\xC9\xCD\xBB"})});
    for (int& f : label_format().field_flags) f = 0;
    struct Case {
        const char* charset;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"UTF-8", "U", "M\xC3\xBCller,\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n"},
        {"utf8", "V", "M\xC3\xBCller,\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n"},
        {nullptr, "C", "M\x81ller,\xC9\xCD\xBB\r\n"},
        {"CP437", "D", "M\x81ller,\xC9\xCD\xBB\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.charset) setenv("PENROSTER_CHARSET", c.charset, 1);
        else unsetenv("PENROSTER_CHARSET");
        ASSERT_TRUE(export_with(std::string("d") + c.name + "\r"));
        const std::string bytes = read_file(std::string(c.name) + ".DEL");
        EXPECT_NE(bytes.find(c.line), std::string::npos) << bytes;
    }
    unsetenv("PENROSTER_CHARSET");
}

// A write the file system refuses shows its status and ends the export: the records after it
// are not read, the export does not end as a complete one, and the file it was to replace (or
// none) is there as it was, never a part export.
TEST_F(Export, FailingWritesShowTheirStatusAndKeepTheOldFile) {
    std::vector<std::vector<uint8_t>> many;
    for (int i = 0; i < 600; ++i) many.push_back(contact_record({"Zz", "Many"}));
    add_records("CLIENTS", many);
    struct Case {
        int error;
        const char* shown;
        const char* old_file;  // null: no OUT.SDF before
    };
    static int failing_error;
    static int writes;
    const Case cases[] = {{ENOSPC, "DISK FULL", nullptr},
                          {EIO, "I/O ERROR  OUT.SDF", nullptr},
                          {ENOSPC, "DISK FULL", "An earlier export\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.old_file ? ", over an old file" : ""));
        restart();
        std::remove(path_of("OUT.SDF").c_str());
        if (c.old_file) write_file("OUT.SDF", c.old_file);
        failing_error = c.error;
        writes = 0;
        // The first write goes through, every later one fails.
        machine::host_file_calls().write = [](int fd, const void* data, size_t n) -> ssize_t {
            if (writes++ == 0) return ::write(fd, data, n);
            errno = failing_error;
            return -1;
        };
        host.type(c.old_file ? "seOUT\ry\r" : "seOUT\r");
        EXPECT_FALSE(run([] { export_menu(); }));
        EXPECT_NE(error_shown().find(c.shown), std::string::npos) << error_shown();
        machine::host_file_calls_reset();
        if (c.old_file) {
            EXPECT_EQ(read_file("OUT.SDF"), c.old_file);
        } else {
            EXPECT_FALSE(file_present("OUT.SDF"));
        }
        EXPECT_EQ(host_directory(),
                  c.old_file ? "CLIENTS.PRX OUT.SDF PRX.CFG" : "CLIENTS.PRX PRX.CFG");
        // Nor is the file written beside it left behind.
        if (DIR* d = opendir(dir_.c_str())) {
            while (const dirent* e = readdir(d))
                EXPECT_EQ(std::strstr(e->d_name, "OUT.SDF."), nullptr) << e->d_name;
            closedir(d);
        }
        // Reading stopped at the failure, far before the last record.
        EXPECT_EQ(writes, 2);
    }
}

// A short export is written out only at its commit: a full disk there is still a full disk,
// not some other error.
TEST_F(Export, AFullDiskAtTheCommitShowsDiskFull) {
    machine::host_file_calls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    host.type("seOUT\r");
    EXPECT_FALSE(run([] { export_menu(); }));
    EXPECT_NE(error_shown().find("DISK FULL"), std::string::npos) << error_shown();
    machine::host_file_calls_reset();
    EXPECT_FALSE(file_present("OUT.SDF"));
}

TEST_F(Export, TheCountShowsWhileALongExportRuns) {
    std::vector<std::vector<uint8_t>> many(2000, contact_record({"Many", "M"}));
    add_records("CLIENTS", many);
    BusyClockHost busy_host(22, 10, 30);  // the prompt row
    machine::machine_set_host(&busy_host);
    busy_host.type("dOUT\r");
    const bool ended = run([] { export_menu(); });
    machine::machine_set_host(&host);
    ASSERT_TRUE(ended);
    int counts = 0;
    for (const std::string& text : busy_host.seen)
        if (text.rfind("Records exported : ", 0) == 0 && std::atoi(text.c_str() + 19) > 0) ++counts;
    EXPECT_GT(counts, 3);
    const std::string bytes = read_file("OUT.DEL");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2003);
}

}  // namespace
