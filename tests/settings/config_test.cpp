// The configuration file PRX.CFG: its layout, the reader's tolerance and refusals, the writer,
// the built-in settings and the re-read through a copy.
#include "settings/config.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/printer_options.h"
#include "core/program_state.h"
#include "platform/host/host_files.h"
#include "support/machine_fixture.h"
#include "support/snapshot_host.h"
#include "tui/heap.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

// The text fields of lines 1-12, in file order.
const FieldSlot kTextSlots[12] = {kCompany, kAddress1, kAddress2, kCity,   kState, kZip,
                                  kKey,     kLast,     kFirst,    kPhone1, kExt,   kNotes};

// All settings the file holds, as plain values to compare.
struct Stored {
    // One string for each entry of kTextSlots, in the same order; store() reads all twelve by
    // index, so a sample with fewer would be read past its end.
    std::vector<std::string> texts;  // lines 1-12
    // Indexes 0-9 are the label's field flags, 10-12 its across, lines and width, 13-21 the
    // colours, and 22-23 the Epson and memo-heading options. stored_now(), store() and
    // number_lines() all rely on this order.
    std::vector<int> numbers;        // the 24 numbers in file order
    bool operator==(const Stored& other) const {
        return texts == other.texts && numbers == other.numbers;
    }
};

// Lets GoogleTest print both sides when an EXPECT_EQ on Stored fails. It has to stay in the
// namespace of Stored, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Stored& s) {
    for (const std::string& t : s.texts) out << '"' << t << "\" ";
    for (int n : s.numbers) out << n << ' ';
    return out;
}

// Collects the live settings from the default record, label format, colours and printer options
// into one value. The numbers are pushed flags first, then the fourteen others in the order of the
// targets in store().
Stored stored_now() {
    Stored s;
    for (FieldSlot slot : kTextSlots) s.texts.emplace_back(field_text(default_record(), slot));
    const LabelFormat& f = label_format();
    for (int flag : f.field_flags) s.numbers.push_back(flag);
    const ColourScheme& c = colours();
    const PrinterOptions& p = printer_options();
    for (int n :
         {f.labels_across, f.lines_per_label, f.width_code, c.menu_foreground, c.menu_background,
          c.screen_foreground, c.screen_background, c.field_names, c.box_borders, c.setting_prompts,
          c.settings, c.memo_background, p.epson, p.memo_heading})
        s.numbers.push_back(n);
    return s;
}

// The inverse of stored_now(): puts a sample straight into memory without touching PRX.CFG, so a
// test knows what was there before a read.
void store(const Stored& s) {
    uint8_t* record = default_record();
    for (int i = 0; i < 12; ++i) {
        // Clearing the whole slot also supplies the terminator: the strncpy below copies at most
        // size - 1 bytes and adds no zero when the text fills them. It also removes the tail of a
        // longer earlier text.
        std::memset(record + kTextSlots[i].offset, 0, static_cast<size_t>(kTextSlots[i].size));
        std::strncpy(field_text(record, kTextSlots[i]), s.texts[static_cast<size_t>(i)].c_str(),
                     static_cast<size_t>(kTextSlots[i].size - 1));
    }
    LabelFormat& f = label_format();
    for (int i = 0; i < 10; ++i) f.field_flags[i] = s.numbers[static_cast<size_t>(i)];
    // The position here decides which number goes where: targets[i] takes numbers[10 + i], so the
    // menu foreground at i = 3 takes index 13. Reordering this list without the one in
    // stored_now() would make the comparisons meaningless.
    int* const targets[] = {&f.labels_across,
                            &f.lines_per_label,
                            &f.width_code,
                            &colours().menu_foreground,
                            &colours().menu_background,
                            &colours().screen_foreground,
                            &colours().screen_background,
                            &colours().field_names,
                            &colours().box_borders,
                            &colours().setting_prompts,
                            &colours().settings,
                            &colours().memo_background,
                            &printer_options().epson,
                            &printer_options().memo_heading};
    // Fourteen targets after the ten flags account for all 24 numbers.
    for (int i = 0; i < 14; ++i) *targets[i] = s.numbers[static_cast<size_t>(10 + i)];
}

// A sample that differs from the built-in settings in every value.
const Stored kSample = {
    {"Acme Widgets", "12 Elm St", "", "Springfield", "IL", "62701", "KEY1", "Smith", "Jo",
     "(217) 555-0100", "12", "Sales"},
    {0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 2, 6, 3, 1, 4, 14, 1, 11, 9, 5, 6, 2, 2, 2},
};
// The same sample as other values in memory would be before a read.
const Stored kOther = {
    {"Other Co", "1 Main", "Floor 2", "Reno", "NV", "89501", "OTHER", "Lee", "Al", "(775) 555-0199",
     "9", "Ops"},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 3, 2, 15, 2, 7, 3, 12, 13, 4, 8, 6, 1, 1},
};

// Every text gets a line end, so an empty one still takes up its line and the following fields
// keep their places.
std::string text_lines(const std::vector<std::string>& texts, const char* end = "\r\n") {
    std::string out;
    for (const std::string& t : texts) out += t + end;
    return out;
}

// The numbers as the program writes them (lines 13-18).
std::string number_lines(const std::vector<int>& n, const char* end = "\r\n") {
    std::string out;
    for (int i = 0; i < 10; ++i) out += std::to_string(n[static_cast<size_t>(i)]) + " ";
    // Each group is preceded by the line end that closes the line before it, which is why the last
    // line end is added only at the return. The flags keep a space after the tenth, so the sample
    // begins "0 0 0 1 1 1 1 0 0 1 " and goes on with "2 6 3" on the next line.
    auto line = [&](int from, int count) {
        out += end;
        for (int i = 0; i < count; ++i)
            out += (i ? " " : "") + std::to_string(n[static_cast<size_t>(from + i)]);
    };
    line(10, 3);
    line(13, 2);
    line(15, 4);
    line(19, 3);
    line(22, 2);
    return out + end;
}

// The complete sample as the writer would lay it out, with the line end as a parameter so that the
// LF variant differs in nothing else.
std::string sample_file(const char* end = "\r\n") {
    return text_lines(kSample.texts, end) + number_lines(kSample.numbers, end);
}

// Each test starts with kOther in memory and a host that collects the screens shown. A value from
// the file can then be told from one left alone, and an unexpected message is noticed.
class ConfigTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        machine::machine_set_host(&snapshots);
        program_state_reset();
        colours_reset();
        label_format_reset();
        printer_options_reset();
        window_stack_reset();
        video_state_reset();
        video_refresh();
        heap_fail_after(0);
        // Comes after the resets, which would otherwise put other values in place of kOther before
        // the test body runs.
        store(kOther);
    }
    void TearDown() override {
        // Puts the real file calls back even when a test stopped at a failed ASSERT with a failing
        // call still installed; otherwise the following tests would inherit it.
        machine::host_file_calls_reset();
        window_stack_reset();
        MachineFixture::TearDown();
    }

    // Reads the file; the read must never show anything.
    int read(const std::string& file) {
        write_file("PRX.CFG", file);
        // Neither 0 nor 1, so a read that never returned cannot pass for a refusal or a success.
        int result = -1;
        EXPECT_TRUE(run([&] { result = config_read(); }));
        EXPECT_TRUE(snapshots.screens.empty());
        return result;
    }

    SnapshotHost snapshots;
};

// No PRX.CFG is written here, so both readers meet a missing file: each must return 0 and leave
// all the values of kOther standing.
TEST_F(ConfigTest, MissingFileFailsAndChangesNothing) {
    int result = -1;
    ASSERT_TRUE(run([&] { result = config_read(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stored_now(), kOther);
    ASSERT_TRUE(run([&] { result = config_reload(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stored_now(), kOther);
}

// After the twelve text lines the numbers count only by their order. Any mix of spaces and line
// ends may separate them, and whatever follows the 24th is ignored.
TEST_F(ConfigTest, LayoutsThatReadTheSameSettings) {
    std::string one_line;
    std::string own_lines;
    for (size_t i = 0; i < kSample.numbers.size(); ++i) {
        one_line += std::to_string(kSample.numbers[i]) + " ";
        own_lines += std::to_string(kSample.numbers[i]) + "\r\n";
    }
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"as written, CR LF", sample_file()},
        {"LF line ends", sample_file("\n")},
        {"numbers on one line", text_lines(kSample.texts) + one_line + "\r\n"},
        {"each number on its own line", text_lines(kSample.texts) + own_lines},
        {"no line end after the last number", text_lines(kSample.texts) + one_line},
        {"text after the numbers", sample_file() + "anything\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left kSample in memory; without this a read that did nothing would still
        // compare equal.
        store(kOther);
        EXPECT_EQ(read(c.file), 1);
        EXPECT_EQ(stored_now(), kSample);
    }
}

// Company takes 30 characters and a second read drops at most the next 9 of an overlong line. The
// lengths 30, 35 and 45 lie at the limit, within what is dropped, and beyond it.
TEST_F(ConfigTest, LongAndShortTextLines) {
    const std::string c30(30, 'C');
    std::vector<std::string> texts = kSample.texts;

    // Exactly the limit: read whole, its line end consumed by the second read.
    texts[0] = c30;
    EXPECT_EQ(read(text_lines(texts) + number_lines(kSample.numbers)), 1);
    EXPECT_EQ(stored_now().texts, texts);

    // 35 characters: the first 30 are taken, the rest and the line end dropped.
    texts[0] = c30 + "DDDDD";
    EXPECT_EQ(read(text_lines(texts) + number_lines(kSample.numbers)), 1);
    std::vector<std::string> expected = kSample.texts;
    expected[0] = c30;
    EXPECT_EQ(stored_now().texts, expected);

    // 45 characters: 30 taken, 9 dropped, the last 6 read as Address 1; the rest is shifted
    // by one line and the read fails.
    store(kOther);
    texts[0] = c30 + "DDDDDDDDD" + "ZZZZZZ";
    EXPECT_EQ(read(text_lines(texts) + number_lines(kSample.numbers)), 0);
    // config_read stores the texts as it goes and does not take them back on failure, so the first
    // two fields can be inspected after a result of 0.
    EXPECT_STREQ(field_text(default_record(), kCompany), c30.c_str());
    EXPECT_STREQ(field_text(default_record(), kAddress1), "ZZZZZZ");

    // An empty line gives an empty field.
    texts = kSample.texts;
    texts[3] = "";
    EXPECT_EQ(read(text_lines(texts) + number_lines(kSample.numbers)), 1);
    EXPECT_STREQ(field_text(default_record(), kCity), "");
}

// Each file has something missing or unreadable, and only the result is checked, since a failed
// config_read may already have replaced part of the settings.
TEST_F(ConfigTest, DamagedFilesFail) {
    // Without the Notes line the reader takes the line of flags as Notes, and the fourteen numbers
    // left cannot fill 24 places.
    std::vector<std::string> eleven = kSample.texts;
    eleven.pop_back();
    std::string short_group = sample_file();
    // The sample ends in "2 2" and CR LF, so cutting three bytes leaves the Epson option and a
    // space, with nothing for the last number.
    short_group.erase(short_group.size() - 3);  // the memo-heading option and its line end
    std::string word = sample_file();
    // The search includes the line end before the group so that it can match only at the start of
    // a line. The seven bytes replaced are CR, LF and "2 6 3".
    word.replace(word.find("\r\n2 6 3"), 7, "\r\n2 x 3");
    const std::string texts_only = text_lines(kSample.texts);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"ends inside the text lines", texts_only.substr(0, texts_only.find("IL"))},
        {"ends after line 12", texts_only},
        {"11 text lines", text_lines(eleven) + number_lines(kSample.numbers)},
        {"a word among the numbers", word},
        {"the last group short", short_group},
        {"a flag beyond 16 bits",
         text_lines(kSample.texts) + number_lines({70000, 0, 0, 1,  1, 1,  1, 0, 0, 1, 2, 6,
                                                   3,     1, 4, 14, 1, 11, 9, 5, 6, 2, 2, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(kOther);
        EXPECT_EQ(read(c.file), 0);
    }
}

// The label numbers are judged together. Width 4 fails with two across, width 3 passes with two
// (the sample) but not with three, and width 2 passes with five. Seven lines, the card, fail with
// two across or with width 2.
TEST_F(ConfigTest, NumbersOutsideTheirRangesFail) {
    struct Case {
        const char* name;
        // Some cases change a second number so that only the one named can be the cause: "across
        // 6" also sets width 2, because the sample's width 3 would be refused for more than two
        // across anyway.
        std::vector<std::pair<int, int>> changes;  // (index in the 24 numbers, value)
        int result;
    };
    // Indexes: 10 across, 11 lines, 12 width, 13-21 the colours in file order.
    const Case cases[] = {
        {"across 0", {{10, 0}}, 0},
        {"across 6", {{10, 6}, {12, 2}}, 0},
        {"lines 0", {{11, 0}}, 0},
        {"lines 8", {{11, 8}}, 0},
        {"width -1", {{12, -1}}, 0},
        {"width 5", {{10, 1}, {12, 5}}, 0},
        {"width 4 two across", {{10, 2}, {12, 4}}, 0},
        {"width 3 three across", {{10, 3}, {12, 3}}, 0},
        {"card of width 2", {{10, 1}, {11, 7}, {12, 2}}, 0},
        {"card two across", {{10, 2}, {11, 7}, {12, 3}}, 0},
        {"menu foreground 32", {{13, 32}}, 0},
        {"menu background 8", {{14, 8}}, 0},
        {"screen foreground -1", {{15, -1}}, 0},
        {"screen background 8", {{16, 8}}, 0},
        {"field names 32", {{17, 32}}, 0},
        {"box borders 40", {{18, 40}}, 0},
        {"setting prompts 32", {{19, 32}}, 0},
        {"settings 99", {{20, 99}}, 0},
        {"memo background 9", {{21, 9}}, 0},
        // The edges of the ranges read.
        {"five across, width 2", {{10, 5}, {12, 2}}, 1},
        {"card of width 4", {{10, 1}, {11, 7}, {12, 4}}, 1},
        {"blinking foregrounds", {{13, 31}, {15, 16}, {17, 31}, {18, 31}, {19, 31}, {20, 31}}, 1},
        {"backgrounds 7", {{14, 7}, {16, 7}, {21, 7}}, 1},
        {"flags and printer options as held", {{0, -5}, {9, 32767}, {22, 0}, {23, 7}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for every case, so that the changes of one do not carry over into the next.
        std::vector<int> numbers = kSample.numbers;
        for (auto [index, value] : c.changes) numbers[static_cast<size_t>(index)] = value;
        store(kOther);
        EXPECT_EQ(read(text_lines(kSample.texts) + number_lines(numbers)), c.result);
        // After a refusal the numbers are not compared, as the reader may have stored some of them
        // before it stopped. An accepted file must give back exactly what it held, even a flag of
        // -5.
        if (c.result == 1) {
            EXPECT_EQ(stored_now().numbers, numbers);
        }
    }
}

// Compares the bytes of the written file, so separators count too: the space after the tenth flag,
// the empty line for Ext and CR LF throughout.
TEST_F(ConfigTest, BuiltInSettingsWrittenAsTheFile) {
    label_format().ad_line[0] = 'X';
    config_defaults();
    EXPECT_EQ(label_format().ad_line[0], 'X');  // the ad line is never stored
    ASSERT_TRUE(run([] { config_write(); }));
    EXPECT_TRUE(snapshots.screens.empty());
    const std::string expected =
        "Harbor Light Supply Co.\r\n"
        "1200 Lakeview Avenue\r\n"
        "Suite 310\r\n"
        "Madison\r\n"
        "WI\r\n"
        "53703-2215\r\n"
        "Author\r\n"
        "Morgan\r\n"
        "Ellen\r\n"
        "(608) 555-0142\r\n"
        "\r\n"
        "MIS\r\n"
        "1 1 1 0 0 0 0 1 1 0 \r\n"
        "1 5 1\r\n"
        "0 3\r\n"
        "7 0 15 7\r\n"
        "3 2 1\r\n"
        "1 1\r\n";
    EXPECT_EQ(read_file("PRX.CFG"), expected);
    // The second phone is not among the twelve stored texts, so the file cannot show it; its
    // emptiness is checked in the record itself.
    EXPECT_STREQ(field_text(default_record(), kPhone2), "");

    // A failed read followed by the built-in settings leaves nothing of the file behind.
    store(kOther);
    // The texts alone fail for want of numbers, but by then the sample's texts are in the record.
    // config_defaults() has to overwrite even fields that are empty by default, such as the Ext,
    // which holds "12" at this point.
    EXPECT_EQ(read(text_lines(kSample.texts)), 0);
    config_defaults();
    ASSERT_TRUE(run([] { config_write(); }));
    EXPECT_EQ(read_file("PRX.CFG"), expected);
}

TEST_F(ConfigTest, WhatTheWriterWritesAlwaysReadsBack) {
    // Every text at its slot's full length (Notes holds 40 but the file keeps 15) and every
    // number at an edge of its range.
    Stored edge;
    // One byte of each slot is left for the terminator, so size - 1 characters is the longest text
    // that fits.
    for (FieldSlot slot : kTextSlots)
        edge.texts.emplace_back(static_cast<size_t>(slot.size - 1), 'W');
    // The edges must also agree with one another: seven lines and width 4 are accepted only with
    // one label across, hence 1, 7, 4 at indexes 10 to 12.
    edge.numbers = {-32768, 32767, 0, 1, 0, 1,  0,  1,  0, 1, 1, 7,
                    4,      31,    7, 0, 7, 31, 16, 31, 0, 7, 0, 2};
    store(edge);
    ASSERT_TRUE(run([] { config_write(); }));
    // Other values go in between writing and reading, so a match afterwards can only have come
    // from the file.
    store(kOther);
    EXPECT_EQ(read(read_file("PRX.CFG")), 1);
    Stored expected = edge;
    expected.texts[11] = std::string(15, 'W');
    EXPECT_EQ(stored_now(), expected);
}

// The names in the program directory, hidden ones included.
std::vector<std::string> directory_names(const std::string& dir) {
    // Stays empty if the directory cannot be opened. The order is whatever readdir gives, so a
    // comparison with a fixed list is reliable only for a single name.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

// These four stand in for the host's file calls and fail as the system does, with -1 and errno
// set, each breaking a different step of the write.
int fail_open(const char*, int, mode_t) {
    errno = ENOSPC;
    return -1;
}
ssize_t fail_write(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
int fail_fsync(int) {
    errno = EIO;
    return -1;
}
int fail_rename(const char*, const char*) {
    errno = EACCES;
    return -1;
}

// Whichever step fails, config_write shows one message, PRX.CFG keeps its old bytes, no other file
// stays in the directory, and the settings in memory are untouched.
TEST_F(ConfigTest, FailedWriteShowsMessage56AndKeepsTheOldFile) {
    struct Case {
        const char* name;
        void (*break_host)();
    };
    const Case cases[] = {
        {"no room for the new file", [] { machine::host_file_calls().open = fail_open; }},
        {"disk full while writing", [] { machine::host_file_calls().write = fail_write; }},
        {"the flush to disk fails", [] { machine::host_file_calls().fsync = fail_fsync; }},
        {"the replacement refused", [] { machine::host_file_calls().rename = fail_rename; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is put in place while the calls still work; they are broken only just
        // before config_write runs.
        write_file("PRX.CFG", sample_file());
        store(kOther);
        snapshots.screens.clear();
        // The key that answers the message; without it the run would wait for input and the ASSERT
        // on its return would fail.
        snapshots.type("x");
        c.break_host();
        ASSERT_TRUE(run([] { config_write(); }));
        machine::host_file_calls_reset();
        // An ASSERT, because the next check indexes the first screen, which does not exist if
        // nothing was shown.
        ASSERT_EQ(snapshots.screens.size(), 1u);
        EXPECT_TRUE(SnapshotHost::shows(snapshots.screens[0], "Couldn't open configuation file."));
        EXPECT_EQ(read_file("PRX.CFG"), sample_file());
        // A new file left behind after a failed flush or rename would appear here as a second
        // name.
        EXPECT_EQ(directory_names(dir_), std::vector<std::string>{"PRX.CFG"});
        EXPECT_EQ(stored_now(), kOther);
    }
}

TEST_F(ConfigTest, ReloadAppliesAllOrNothing) {
    // A file that fails only in its last group: config_read has replaced what came before,
    // config_reload nothing at all.
    std::string damaged = sample_file();
    damaged.erase(damaged.size() - 3);
    write_file("PRX.CFG", damaged);
    int result = -1;
    label_format().ad_line[0] = 'A';
    ASSERT_TRUE(run([&] { result = config_reload(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stored_now(), kOther);

    // The same damaged bytes through config_read show the contrast: the result is again 0, but the
    // texts are now the sample's.
    EXPECT_EQ(read(damaged), 0);
    EXPECT_EQ(stored_now().texts, kSample.texts);

    // The failed read above left the sample's texts in memory, so the starting values are restored
    // before the reload that should succeed.
    store(kOther);
    write_file("PRX.CFG", sample_file());
    ASSERT_TRUE(run([&] { result = config_reload(); }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stored_now(), kSample);
    // A successful reload replaces all the stored settings yet must keep the ad line, which is no
    // part of the file.
    EXPECT_EQ(label_format().ad_line[0], 'A');
    EXPECT_TRUE(snapshots.screens.empty());
}

}  // namespace
