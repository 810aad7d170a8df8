// Printing labels, rotary cards and the alignment pattern on the scripted front end: the exact
// bytes that reach port 0 against golden files, the printer question and its answers, Esc
// during a job, and the browse left as it was.
//
// The golden files are tests/labels/golden/<case>.prn (support/golden.h: PENROSTER_UPDATE_GOLDEN=1
// writes them from what the program prints).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "labels/label_row.h"
#include "labels/print_jobs.h"
#include "labels/print_menu.h"
#include "lists/browse.h"
#include "lists/list_builder.h"
#include "lists/record_form.h"
#include "platform/machine/keyring.h"
#include "platform/machine/printer.h"
#include "shell/main_menu.h"
#include "support/golden.h"
#include "support/program_fixture.h"
#include "support/switching_host.h"
#include "transfer/transfer_records.h"

namespace {

constexpr const char* kRetryQuestion = "The printer is not ready. Retry ? ";

// Seven contacts with empty fields here and there: no first name, no company, no city, a
// company of 30 characters, a ZIP code typed without its extension ("67202-"), a phone
// without area code, an extension without a phone, texts that begin with "(". Key K1, company
// Acme Tools and ZIP code 66212 are each shared by four contacts.
const Contact kSeven[] = {
    {"Adams", "Ann", "Acme Tools", "1 Main St", "Suite 5", "Olathe", "KS", "66212-1234",
     "(913) 555-1234", "12", "", "Buys in bulk", "K1"},
    {"Baker", "", "Bolt & Nut Supply Company Inc.", "200 Industrial Pkwy West", "", "Wichita", "KS",
     "67202-", "(   ) 555-0100", "", "", "", "K1"},
    {"Carter", "Cy", "", "3 Elm", "", "", "MO", "64105", "", "7", "", "(none)", "K2"},
    {"Dunn", "Di", "(n/a)", "4 Oak Ave", "Apt 2", "Topeka", "", "66603", "", "", "(785) 555-2222",
     "Call before noon, never on a Friday!!!!", "K1"},
    {"Evans", "Ed", "Acme Tools", "5 Pine", "", "Olathe", "KS", "66212-1234", "(913) 555-5555", "",
     "", "", "K1"},
    {"Fox", "Flo", "Acme Tools", "6 Birch Rd", "", "Lenexa", "KS", "66212", "", "", "", "", "K3"},
    {"Gray", "Gus", "Acme Tools", "7 Cedar Ln", "", "Olathe", "KS", "66212-9999", "(913) 555-7777",
     "3456", "", "Prefers email", "K4"},
};

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The bytes shown line by line, control bytes named, for a readable failure.
std::string shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>\n";
        else out += c;
    }
    return out;
}

class Printing : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        machine::printer_configure("");
    }
    void TearDown() override {
        machine::printer_shutdown();
        machine::printer_configure("");
        ProgramFixture::TearDown();
    }
    void load_seven() {
        std::vector<std::vector<uint8_t>> records;
        for (const Contact& f : kSeven) records.push_back(contact_record(f));
        make_list_of("CLIENTS", "Seven contacts", records);
        load_list("CLIENTS", 7);
    }
    // What reached port 0 so far (the job ended first, as when the printer goes quiet).
    std::string printed() {
        machine::printer_idle();
        return file_present("LPT1.PRN") ? read_file("LPT1.PRN") : std::string();
    }
};

struct GoldenCase {
    const char* name;
    std::function<void()> setup;  // the label format and the browse before the job
    const char* keys;             // typed in the PRINT menu
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class PrintGolden : public Printing, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(PrintGolden, SendsExactlyTheGoldenBytes) {
    const GoldenCase& c = GetParam();
    load_seven();
    c.setup();
    host.type(c.keys);
    EXPECT_TRUE(run([] { print_menu(); }));
    const std::string bytes = printed();
    const std::string relative = std::string("labels/golden/") + c.name + ".prn";
    const std::string golden = golden_file(relative, bytes);
    EXPECT_EQ(shown(bytes), shown(golden)) << golden_path(relative);
    EXPECT_EQ(bytes, golden);
}

void across(int n, int width, int lines) {
    LabelFormat& f = label_format();
    f.labels_across = n;
    f.width_code = width;
    f.lines_per_label = lines;
}

void only(std::initializer_list<int> fields) {
    LabelFormat& f = label_format();
    for (int& flag : f.field_flags) flag = 0;
    for (int field : fields) f.field_flags[field] = 1;
}

void ad_line(const char* text) {
    std::snprintf(label_format().ad_line, sizeof label_format().ad_line, "%s", text);
}

// The browse on Dunn, the fourth contact under Last Name.
void browse_on_dunn() {
    for (int i = 0; i < 3; ++i) next_record_step();
}

void active_index(int index) {
    app().active_index = index;
    reposition(index);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PrintGolden,
    ::testing::Values(
        // The whole list at 1, 3 and 5 across (the built-in fields; then six of them).
        GoldenCase{"all_1_across", [] { across(1, 0, 5); }, "en"},
        GoldenCase{"all_3_across", [] { across(3, 0, 5); }, "en"},
        GoldenCase{"all_5_across",
                   [] {
                       across(5, 0, 6);
                       only({kLabelName, kLabelCompany, kLabelPhone1, kLabelPhone2, kLabelCityStZip,
                             kLabelNotes});
                   },
                   "en"},
        // Copies of the current record (Adams) at 3 across.
        GoldenCase{"copies_0", [] { across(3, 0, 5); }, "r0\r"},
        GoldenCase{"copies_1", [] { across(3, 0, 5); }, "r1\r"},
        GoldenCase{"copies_4", [] { across(3, 0, 5); }, "r4\r"},
        // By key, company and ZIP code: four records each, the next value left out.
        GoldenCase{"key_K1", [] { across(3, 0, 5); }, "kK1\r"},
        GoldenCase{"company_acme", [] { across(3, 1, 4); }, "cAcme Tools\r"},
        GoldenCase{"zip_66212",
                   [] {
                       across(2, 3, 5);
                       only({kLabelName, kLabelCityState, kLabelZip});
                   },
                   "z66212\r"},
        // The whole list under Company (Carter has none: left out), and from the current record.
        GoldenCase{"all_by_company",
                   [] {
                       across(2, 2, 3);
                       active_index(kIndexCompany);
                   },
                   "en"},
        GoldenCase{"all_from_current",
                   [] {
                       across(1, 1, 5);
                       browse_on_dunn();
                   },
                   "ey"},
        // Rotary cards: every field but City,St,Zip.
        GoldenCase{"card_2x4",
                   [] {
                       across(1, 3, kRotaryCard);
                       for (int& flag : label_format().field_flags) flag = 1;
                       label_format().field_flags[kLabelCityStZip] = 0;
                   },
                   "kK1\r"},
        GoldenCase{"card_3x5",
                   [] {
                       across(1, 4, kRotaryCard);
                       for (int& flag : label_format().field_flags) flag = 1;
                       label_format().field_flags[kLabelCityStZip] = 0;
                   },
                   "kK1\r"},
        // The ad line on labels of 1 line (only the ad line) and 2 lines (ad line and name).
        GoldenCase{"ad_line_1",
                   [] {
                       across(2, 0, 1);
                       ad_line("Spring sale at Acme Tools - call today");
                   },
                   "kK1\r"},
        GoldenCase{"ad_line_2",
                   [] {
                       across(3, 0, 2);
                       only({kLabelName});
                       ad_line("Spring sale");
                   },
                   "kK1\r"},
        // The alignment pattern at every width (as many across as each allows).
        GoldenCase{"pattern_2_5", [] { across(3, 0, 5); }, "t"},
        GoldenCase{"pattern_3", [] { across(2, 1, 3); }, "t"},
        GoldenCase{"pattern_3_5", [] { across(5, 2, 1); }, "t"},
        GoldenCase{"pattern_4", [] { across(2, 3, 6); }, "t"},
        GoldenCase{"pattern_5_card", [] { across(1, 4, kRotaryCard); }, "t"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The printer off until the spool directory exists: the question and its answers.
class PrinterOff : public Printing {
protected:
    void SetUp() override {
        Printing::SetUp();
        machine::machine_reset(adapter_, &keys);
        reset_program_state();
        start_program();
        keys.directory = dir_ + "/spool";
        machine::printer_configure(keys.directory + "/LPT1.PRN");
        load_seven();
        across(1, 0, 1);
        only({kLabelName});
    }
    // The printer off again: its spool directory gone, the port as after start-up.
    void switch_off() {
        ::unlink((keys.directory + "/LPT1.PRN").c_str());
        ::rmdir(keys.directory.c_str());
        machine::printer_configure(keys.directory + "/LPT1.PRN");
        keys.screens.clear();
        keys.waits = 0;
    }
    std::string spooled() {
        machine::printer_idle();
        return file_bytes(keys.directory + "/LPT1.PRN");
    }
    int questions_asked() const {
        int n = 0;
        for (const std::string& s : keys.screens) n += SnapshotHost::shows(s, kRetryQuestion);
        return n;
    }
    SwitchingHost keys;
};

TEST_F(PrinterOff, YesRetriesNoSkipsTheLineEscEndsTheJob) {
    // The four K1 contacts, one line each.
    const std::string all =
        "Ann Adams                 \r\n\r\n"
        " Baker                    \r\n\r\n"
        "Di Dunn                   \r\n\r\n"
        "Ed Evans                  \r\n\r\n";
    // Y with the printer switched on meanwhile: the first name follows, then the rest.
    keys.type("y").enter();
    keys.on_at = 2;
    ASSERT_TRUE(run([] { print_by_key(kIndexKey, "K1"); }));
    EXPECT_EQ(shown(spooled()), shown(all));
    EXPECT_EQ(questions_asked(), 2);  // one screen for each key of the answer

    // N: the first name is skipped, not even its line end is sent. The row's last line end
    // goes nowhere either (the printer was off when last asked); the next rows all print.
    switch_off();
    keys.type("n").enter();
    keys.on_at = 2;
    ASSERT_TRUE(run([] { print_by_key(kIndexKey, "K1"); }));
    EXPECT_EQ(shown(spooled()), shown(all.substr(30)));

    // Esc ends the whole job, though the printer never comes on.
    switch_off();
    keys.on_at = -1;
    keys.escape();
    ASSERT_TRUE(run([] { print_by_key(kIndexKey, "K1"); }));
    EXPECT_TRUE(keys.script_empty());
    EXPECT_FALSE(file_present("spool/LPT1.PRN"));
}

TEST_F(PrinterOff, EachRefusalIsAskedOnceAndNothingMoreAtTheJobsEnd) {
    // The printer stays off. Each case gives exactly the answers to the questions it must ask:
    // one more question would run the script dry, one fewer would leave keys over.
    struct Case {
        const char* name;
        std::function<void()> format;
        std::function<void(SwitchingHost&)> keys;
    };
    const auto n = [](SwitchingHost& k, int times) {
        for (int i = 0; i < times; ++i) k.type("n").enter();
    };
    const auto one_line = [] {
        across(1, 0, 1);
        only({kLabelName});
    };
    const auto five_lines = [] {
        across(1, 0, 5);
        only({kLabelName, kLabelCompany, kLabelAddress1, kLabelCityState, kLabelZip});
    };
    const Case cases[] = {
        {"labels by key, N to each: one question a label", one_line,
         [&](SwitchingHost& k) { k.type("kK1\r"), n(k, 4); }},
        {"a 5-line label, N to each: one question a line", five_lines,
         [&](SwitchingHost& k) { k.type("r1\r"), n(k, 5); }},
        {"copies, Esc at the question: the job ends", five_lines,
         [](SwitchingHost& k) { k.type("r4\r").escape(); }},
        {"labels, Esc at the question: the job ends", one_line,
         [](SwitchingHost& k) { k.type("kK1\r").escape(); }},
        {"the whole list, N then Esc", one_line,
         [&](SwitchingHost& k) { k.type("en"), n(k, 1), k.escape(); }},
        {"the pattern ends at the first N", five_lines,
         [&](SwitchingHost& k) { k.type("t"), n(k, 1); }},
        {"the pattern, Esc", five_lines, [](SwitchingHost& k) { k.type("t").escape(); }},
        {"cards, Esc", [] { across(1, 3, kRotaryCard); },
         [](SwitchingHost& k) { k.type("kK1\r").escape(); }},
        {"N, then Esc between rows and Yes to stop", one_line,
         [](SwitchingHost& k) { k.type("kK1\r").paste("n\r\x1b").type("y"); }},
        {"a key value no contact has: nothing sent, nothing asked", one_line,
         [](SwitchingHost& k) { k.type("kZZ\r"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch_off();
        c.format();
        c.keys(keys);
        EXPECT_TRUE(run([] { print_menu(); }));
        EXPECT_TRUE(keys.script_empty());
        EXPECT_FALSE(file_present("spool/LPT1.PRN"));
        EXPECT_EQ(text_at(22, 10, 40), std::string(40, ' '));  // no question left standing
    }
}

TEST_F(PrinterOff, YesWithThePrinterOnPrintsTheRestAndAsksNothingMore) {
    // Y at the first question, the printer switched on meanwhile: the job's bytes are those of
    // a printer that was on, less the carriage return a job sends before its first question.
    struct Case {
        const char* name;
        std::function<void()> job;
        size_t sent_before_the_question;
    };
    const Case cases[] = {
        {"the pattern", [] { print_test_pattern(); }, 0},
        {"labels by key", [] { print_by_key(kIndexKey, "K1"); }, 1},
    };
    across(2, 0, 5);
    only({kLabelName, kLabelCompany, kLabelAddress1, kLabelCityState, kLabelZip});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch_off();
        keys.type("y").enter();
        keys.on_at = 2;
        ASSERT_TRUE(run(c.job));
        EXPECT_TRUE(keys.script_empty());
        const std::string after_yes = spooled();
        ::unlink((keys.directory + "/LPT1.PRN").c_str());
        ASSERT_TRUE(run(c.job));  // on from the start: nothing asked
        const std::string on = spooled();
        ASSERT_GT(on.size(), c.sent_before_the_question);
        EXPECT_EQ(shown(after_yes), shown(on.substr(c.sent_before_the_question)));
    }
}

TEST_F(PrinterOff, TheNoticeAndTheQuestionStandWhileTheJobWaits) {
    keys.type("kK1").enter();  // PRINT menu, Key, K1: the question waits, the script runs dry
    EXPECT_FALSE(run([] { print_menu(); }));
    EXPECT_EQ(text_at(20, 23, 31), "Printing...  Press Esc to stop.");
    EXPECT_EQ(attr_at(20, 23), 0x0F);  // white on black
    EXPECT_EQ(attr_at(20, 42), 0x0B);  // "Esc" light cyan
    EXPECT_EQ(attr_at(20, 45), 0x0F);
    EXPECT_EQ(text_at(22, 10, 34), kRetryQuestion);
}

// The control bytes of printed text, each named: only the program's own CR and LF may be there.
std::string control_bytes(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 || b == 0x7F) && c != '\r' && c != '\n') out += std::to_string(b) + " ";
    }
    return out;
}

// A contact whose fields hold every control byte (01h-1Fh, 7Fh) and a printer job-control
// sequence, as an imported file may give them: on labels and on rotary cards each is a blank,
// so no text becomes a printer command.
TEST_F(Printing, ControlBytesInAContactPrintAsBlanks) {
    std::string all;
    for (int c = 1; c < 0x20; ++c) all += static_cast<char>(c);
    all += '\x7F';
    const std::string company = all.substr(0, 30), address = all.substr(30) + "x";
    const Contact f = {"Lee\a",
                       "Al\b",
                       company.c_str(),
                       address.c_str(),
                       "\x1B%-12345X@PJL",
                       "Town\f",
                       "KS",
                       "66212",
                       "(913) 555-1234",
                       "1\r",
                       "",
                       "\x1B"
                       "E reset",
                       "K1"};
    make_list_of("CLIENTS", "Hostile", {contact_record(f)});
    load_list("CLIENTS", 1);
    for (const int lines : {5, kRotaryCard}) {
        SCOPED_TRACE(lines);
        std::remove(path_of("LPT1.PRN").c_str());
        across(1, 4, lines);
        for (int& flag : label_format().field_flags) flag = 1;
        host.type("en");
        ASSERT_TRUE(run([] { print_menu(); }));
        const std::string bytes = printed();
        EXPECT_EQ(control_bytes(bytes), "") << shown(bytes);
        EXPECT_NE(bytes.find(std::string(30, ' ')), std::string::npos) << shown(bytes);
        EXPECT_NE(bytes.find(" %-12345X@PJL"), std::string::npos) << shown(bytes);
    }
}

TEST_F(Printing, AFileAndAPrintCommandGetTheSameBytes) {
    load_seven();
    across(3, 0, 5);
    const std::string file = path_of("direct.prn");
    const std::string piped = path_of("piped.prn");
    machine::printer_configure(file);
    host.type("en");
    ASSERT_TRUE(run([] { print_menu(); }));
    machine::printer_configure("|cat > '" + piped + "'");
    host.type("en");
    ASSERT_TRUE(run([] { print_menu(); }));
    machine::printer_shutdown();
    // The command may still be writing its last bytes when the program lets it go.
    for (int i = 0; i < 500 && file_bytes(piped).size() < file_bytes(file).size(); ++i)
        usleep(10 * 1000);
    EXPECT_EQ(file_bytes(file), file_bytes(golden_path("labels/golden/all_3_across.prn")));
    EXPECT_EQ(file_bytes(piped), file_bytes(file));
}

TEST_F(Printing, APrintCommandThatFailsIsToldWithinItsJob) {
    load_seven();
    across(3, 0, 5);
    struct Case {
        const char* command;
        const char* how;
        const char* said;  // the first line of its standard error
    };
    const Case cases[] = {
        {"|false", "The print command failed: exit status 1", ""},
        {"|cat > /dev/null; echo 'lp: Error - no default destination available.' >&2; exit 1",
         "The print command failed: exit status 1",
         "lp: Error - no default destination available."},
        {"|nosuchcommand-penroster -o raw", "The print command failed: exit status 127",
         "sh: 1: nosuchcommand-penroster: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        machine::printer_configure(c.command);
        host.type("en");  // the whole list; the box comes while the job runs
        EXPECT_FALSE(run([] { print_menu(); }));
        EXPECT_EQ(text_at(10, 37, 7), " ERROR ");
        const std::string how = c.how;
        const int width = static_cast<int>(how.size());
        EXPECT_EQ(text_at(11, 16 + (50 - width) / 2, width), how);
        EXPECT_NE(text_at(12, 16, 50).find(c.said), std::string::npos) << text_at(12, 16, 50);
        // One key closes it, the job is over and nothing more is asked.
        machine::printer_configure(c.command);
        host.type("en ");
        EXPECT_TRUE(run([] { print_menu(); }));
        EXPECT_TRUE(host.script_empty());
        EXPECT_EQ(text_at(20, 23, 40), std::string(40, ' '));  // the notice has gone
    }
}

TEST_F(Printing, RawModeLabelsPrintTheTypedRecord) {
    // Edit in raw mode, "Raw" in Last, F7: NO OPEN, a key; then two labels of it.
    ASSERT_EQ(app().raw_mode, 1);
    across(1, 0, 1);
    only({kLabelName});
    host.type("Raw").extended(0x41).type(" ");  // F7
    ASSERT_TRUE(run([] { edit_record(); }));
    host.type("2\r");
    ASSERT_TRUE(run([] { print_copies(); }));
    const std::string label = " Raw" + std::string(22, ' ') + "\r\n\r\n";
    EXPECT_EQ(shown(printed()), shown("\r" + label + label));
}

TEST_F(Printing, EscBetweenRowsAsksToStop) {
    load_seven();
    across(1, 0, 1);
    only({kLabelName});
    struct Case {
        const char* name;
        uint8_t character, scan;  // the key typed while the first row prints
        const char* ahead;        // typed straight after it, before the question shows
        const char* answer;
        size_t rows;
    };
    const Case cases[] = {
        {"Esc, then N: printing goes on", 27, 0x01, "", "n", 4},
        {"Esc, then Y: printing stops", 27, 0x01, "", "y", 1},
        {"another key is dropped", 'x', 0x2D, "", "", 4},
        {"a Y typed ahead of the question never answers it", 27, 0x01, "y", "n", 4},
    };
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "JOB" + std::to_string(++job) + ".PRN";
        machine::printer_configure(path_of(name));
        machine::keyboard_type(c.character, c.scan);
        for (const char* k = c.ahead; *k; ++k) machine::keyboard_type(*k, 0x15);
        host.type(c.answer);
        ASSERT_TRUE(run([] { print_by_key(kIndexKey, "K1"); }));
        machine::printer_idle();
        const std::string bytes = read_file(name);
        EXPECT_EQ(bytes.size(), 1 + c.rows * 30) << shown(bytes);
        EXPECT_TRUE(host.script_empty());
        EXPECT_TRUE(machine::keyring_empty());
        EXPECT_EQ(text_at(22, 30, 20), std::string(20, ' '));  // the question went
    }
}

TEST_F(Printing, TheBrowseIsWhereItWasAfterAJob) {
    // Two contacts share the Last name and the company; the browse is on the second.
    make_list("CLIENTS", "",
              {{"Abel", "A", "Zeta"},
               indexed("Smith", "Sam", "Acme", "", "K1"),
               indexed("Smith", "Sue", "Acme", "", "K1"),
               {"Young", "Y", "Beta"}});
    load_list("CLIENTS", 4);
    next_record_step();
    next_record_step();
    ASSERT_EQ(field_string(app().working_record, kFirst), "Sue");
    const AppState before = app();
    for (const char* keys : {"en", "ey", "cAcme\r", "kK1\r", "r2\r", "t"}) {
        SCOPED_TRACE(keys);
        host.type(keys);
        ASSERT_TRUE(run([] { print_menu(); }));
        const AppState& a = app();
        EXPECT_EQ(std::memcmp(a.working_record, before.working_record, kRecordLength), 0);
        EXPECT_EQ(std::memcmp(a.key_buffer, before.key_buffer, sizeof a.key_buffer), 0);
        EXPECT_EQ(std::memcmp(a.list_position_block, before.list_position_block,
                              sizeof a.list_position_block),
                  0);
        EXPECT_EQ(a.active_index, before.active_index);
    }
    // The list's own position is still on Sue: the next step goes to Young.
    next_record_step();
    EXPECT_EQ(field_string(app().working_record, kLast), "Young");
}

TEST_F(Printing, AFormatOutsideItsRangesIsPrintedWithinTheTables) {
    // The configuration reader refuses such numbers; printing still never reads outside its
    // slots or widths.
    load_seven();
    struct Case {
        int across, width_code, lines;
        size_t line_length;  // of the first printed line, line end included
    };
    const Case cases[] = {{0, -3, 0, 26 + 2}, {9, 7, 99, 4 * 46 + 2}, {-1, 2, -4, 36 + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.across * 1000 + c.width_code * 10 + c.lines);
        machine::printer_configure(path_of("odd.prn"));
        ::unlink(path_of("odd.prn").c_str());
        across(c.across, c.width_code, c.lines);
        ASSERT_TRUE(run([] { print_by_key(kIndexKey, "K1"); }));
        host.type("t");
        ASSERT_TRUE(run([] { print_menu(); }));
        machine::printer_idle();
        const std::string bytes = read_file("odd.prn");
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find("\r\n") + 2, c.line_length + 1) << shown(bytes);  // after the CR
    }
}

}  // namespace
