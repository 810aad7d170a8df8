// The memo list window (paging 31 memos, reopening and deleting one) and the printed memo
// (golden printer bytes with and without the heading and the Epson codes, the printer that is
// not ready).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/default_record.h"
#include "core/printer_options.h"
#include "memo/memo_editor.h"
#include "memo/memo_fixture.h"
#include "memo/memo_list_window.h"
#include "memo/memo_print.h"
#include "platform/machine/printer.h"
#include "support/golden.h"
#include "tui/heap.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr uint8_t kF4 = 62, kF5 = 63, kF10 = 68;
constexpr uint8_t kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81;

class MemoList : public MemoFixture {
protected:
    // Memos S1 (oldest) ... Sn for Adams, a minute apart, and one for Baker.
    void store_memos(int n) {
        memo_file_open();
        memo_file_close();
        OtherProgram other;
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(other.insert(memo("Adams", ("S" + std::to_string(i)).c_str(),
                                        {"text of S" + std::to_string(i)},
                                        kMemoClock + 60 * static_cast<uint32_t>(i))),
                      0);
        ASSERT_EQ(other.insert(memo("Baker", "for Baker")), 0);
    }
    bool edit() {
        const bool ended = run([] { memo_editor(); });
        return ended;
    }
    ScriptedHost& quit() { return host.extended(kF10).type("y"); }
    // The Subject column of the memo rows shown (screen rows 4 ...), trailing blanks cut.
    std::vector<std::string> rows_shown(int n) const {
        std::vector<std::string> out;
        for (int row = 4; row < 4 + n; ++row) {
            std::string s = text_at(row, 2, 30);
            out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
        }
        return out;
    }
    int bar_row() const {
        for (int row = 4; row <= 18; ++row)
            if (attr_at(row, 2) == 0x71 && attr_at(row, 54) == 0x71) return row;
        return -1;
    }
    size_t stored_count() {
        OtherProgram other;
        return other.records().size();
    }
};

TEST_F(MemoList, OneMemoWindow) {
    store_memos(1);
    host.extended(kF5).extended(kDown).extended(kUp);
    EXPECT_FALSE(edit());            // dry in the window
    EXPECT_EQ(char_at(1, 1), 0xC9);  // ╔ rows 1-7, columns 1-55
    EXPECT_EQ(char_at(7, 55), 0xBC);
    EXPECT_EQ(text_at(2, 2, 53), " Subject                       Date         Time     ");
    EXPECT_EQ(text_at(4, 2, 53), "S1                             Mar 05 2024  14:31:00 ");
    EXPECT_EQ(text_at(6, 2, 53), " F1 - Help          Page  1 of 1        Memos:  1    ");
    EXPECT_EQ(attr_at(2, 3), 0x1E);   // captions yellow on blue
    EXPECT_EQ(attr_at(3, 3), 0x1A);   // rules light green on blue
    EXPECT_EQ(attr_at(6, 22), 0x1F);  // the page line white on blue
    EXPECT_EQ(bar_row(), 4);
}

TEST_F(MemoList, PagesThrough31MemosNewestFirst) {
    store_memos(31);
    struct Step {
        std::vector<uint8_t> keys;  // after F5
        const char* page;           // "Page %2d of %d"
        const char* first;          // the first memo row
        const char* last;           // the 15th memo row ("" for a blank row)
        int bar;
    };
    const Step steps[] = {
        {{}, "Page  1 of 3", "S31", "S17", 4},
        {{kDown, kDown, kDown}, "Page  1 of 3", "S31", "S17", 7},
        {{kPgDn}, "Page  2 of 3", "S16", "S2", 4},
        {{kPgDn, kPgDn}, "Page  3 of 3", "S1", "", 4},
        {{kPgDn, kPgDn, kPgDn, kDown, kDown}, "Page  3 of 3", "S1", "", 4},
        {{kPgUp}, "Page  1 of 3", "S31", "S17", 4},
        {{kPgDn, kUp}, "Page  2 of 3", "S16", "S2", 4},
        {{kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
          kDown, kDown, kDown},
         "Page  1 of 3",
         "S31",
         "S17",
         18},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page + std::string(" ") + s.first + " bar " + std::to_string(s.bar));
        host.extended(kF5);
        for (uint8_t k : s.keys) host.extended(k);
        EXPECT_FALSE(edit());
        EXPECT_EQ(text_at(20, 22, 12), s.page);
        EXPECT_EQ(text_at(20, 42, 9), "Memos: 31");
        const auto rows = rows_shown(15);
        EXPECT_EQ(rows.front(), s.first);
        EXPECT_EQ(rows.back(), s.last);
        EXPECT_EQ(bar_row(), s.bar);
    }
}

TEST_F(MemoList, EnterReopensTheMemoAndSaveUpdatesIt) {
    store_memos(20);
    // Page 2, third row: S3.
    host.extended(kF5).extended(kPgDn).extended(kDown).extended(kDown).enter();
    host.enter().type("Edited");  // line 1 overwritten
    host.extended(60).type("y");  // F2
    quit();
    ASSERT_TRUE(edit());
    OtherProgram other;
    const auto records = other.records();
    ASSERT_EQ(records.size(), 21u);
    EXPECT_STREQ(memo_line(records[2].data(), 0), "Editedf S3");  // typed over "text of S3"
    EXPECT_STREQ(field_text(records[2].data(), kMemoSubject), "S3");
    EXPECT_EQ(memo_time(records[2].data()), kMemoClock);  // the time of the save
}

TEST_F(MemoList, EnterShowsTheMemoWithItsOwnDate) {
    store_memos(2);
    host.extended(kF5).extended(kDown).enter();
    EXPECT_FALSE(edit());  // dry on the Subject of S1
    EXPECT_EQ(window_top(), nullptr);
    EXPECT_EQ(text_at(1, 12, 4), "S1  ");
    EXPECT_EQ(text_at(3, 3, 10), "text of S1");
    EXPECT_EQ(text_at(1, 50, 11), "Mar 05 2024");
    EXPECT_EQ(memo_state().new_memo, 0);
}

TEST_F(MemoList, DeleteAnsweredYRemovesTheMemoNKeepsIt) {
    store_memos(3);
    host.type("Typing").enter().type("my draft");
    host.extended(kF5).extended(kDown).type("d").type("n");  // S2, answered N
    EXPECT_FALSE(edit());
    EXPECT_EQ(stored_count(), 4u);
    EXPECT_EQ(text_at(0, 72, 2), " 3");

    host.type("Typing").enter().type("my draft");
    host.extended(kF5).extended(kDown).type("D").type("y");  // S2, answered Y
    host.enter();  // the next pass: the draft is still there
    EXPECT_FALSE(edit());
    EXPECT_EQ(stored_count(), 3u);
    EXPECT_EQ(text_at(0, 72, 2), " 2");
    EXPECT_EQ(memo_state().count, 2);
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "my draft");
    {
        OtherProgram other;
        for (const auto& r : other.records())
            EXPECT_STRNE(field_text(r.data(), kMemoSubject), "S2");
    }
    // The next visit of the window lists two.
    host.extended(kF5);
    EXPECT_FALSE(edit());
    EXPECT_EQ(rows_shown(2), (std::vector<std::string>{"S3", "S1"}));
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

TEST_F(MemoList, EscapeGoesBackToTheMemoBeingEdited) {
    store_memos(2);
    host.type("Mine").enter().type("unsaved");
    host.extended(kF5).escape().enter().type("!");
    EXPECT_FALSE(edit());
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "!nsaved");
    EXPECT_STREQ(field_text(memo_state().buffer, kMemoSubject), "Mine");
}

// F1 shows the MEMOS topic in the editor and SELECTING MEMOS in the window; a key takes it away.
TEST_F(MemoList, HelpTopicsOfTheEditorAndTheWindow) {
    store_memos(1);
    host.extended(59);  // F1 on the Subject
    EXPECT_FALSE(edit());
    EXPECT_NE(row_text(0).find(" MEMOS "), std::string::npos);

    host.extended(59).type(" ").type("x");  // F1, a key, then x typed on the Subject
    EXPECT_FALSE(edit());
    EXPECT_EQ(row_text(0).find(" MEMOS "), std::string::npos);
    EXPECT_EQ(text_at(1, 12, 2), "x ");

    host.extended(kF5).extended(59);
    EXPECT_FALSE(edit());
    EXPECT_NE(row_text(0).find(" SELECTING MEMOS "), std::string::npos);

    host.extended(kF5).extended(59).type(" ").extended(kDown);
    EXPECT_FALSE(edit());
    EXPECT_EQ(text_at(2, 2, 9), " Subject ");  // the window again, whole
    EXPECT_EQ(bar_row(), 4);
}

// --- the printed memo -----------------------------------------------------------------------

class MemoPrint : public MemoFixture {
protected:
    void SetUp() override {
        MemoFixture::SetUp();
        uint8_t* sender = default_record();
        field_set(sender, kFirst, "Pat");
        field_set(sender, kLast, "Sender");
        field_set(sender, kNotes, "Sales");
        field_set(sender, kPhone1, "(555) 123-4567");
        field_set(sender, kExt, "42");
        MemoState& m = memo_state();
        field_set(m.buffer, kMemoTo, "Adams");
        field_set(m.buffer, kMemoSubject, "Quarterly figures");
        std::snprintf(memo_line(m.buffer, 0), kMemoLineSize, "%s", "Dear Ann,");
        std::snprintf(memo_line(m.buffer, 2), kMemoLineSize, "%s", std::string(75, 'w').c_str());
    }
    std::string printed() const { return file_present("LPT1.PRN") ? read_file("LPT1.PRN") : ""; }
};

TEST_F(MemoPrint, GoldenBytes) {
    struct Case {
        int epson, heading;
        const char* file;
    };
    const Case cases[] = {{1, 1, "memo_epson_heading.prn"},
                          {1, 2, "memo_epson.prn"},
                          {2, 1, "memo_heading.prn"},
                          {2, 2, "memo_plain.prn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        printer_options().epson = c.epson;
        printer_options().memo_heading = c.heading;
        std::remove(path_of("LPT1.PRN").c_str());
        machine::printer_configure("");
        ASSERT_TRUE(run([] { memo_print(); }));
        machine::printer_shutdown();
        const std::string bytes = printed();
        EXPECT_EQ(bytes, golden_file(std::string("memo/golden/") + c.file, bytes));
        EXPECT_EQ(bytes.back(), '\f');
        EXPECT_EQ(bytes.find('\x1b') == std::string::npos, c.epson == 2);
        EXPECT_EQ(bytes.rfind("                   I N T E R O F F I C E", 0) == 0 ||
                      bytes.rfind("\x1bG                   I N T E R O F F I C E", 0) == 0,
                  c.heading == 1);
        // 50 text lines after the Subject line.
        const size_t subject = bytes.find(" Subject:");
        size_t lines = 0;
        for (size_t p = bytes.find("\r\n\r\n", subject) + 4; p < bytes.size(); ++p)
            lines += bytes[p] == '\n';
        EXPECT_EQ(lines, 50u);
    }
}

// Memo text and the names in its head holding control bytes (a memo file another program
// wrote, a contact from an imported file) print each as a blank; the program's own line ends,
// double strike and form feed stay.
TEST_F(MemoPrint, ControlBytesInTheTextPrintAsBlanks) {
    printer_options().epson = 1;
    printer_options().memo_heading = 2;
    field_set(default_record(), kFirst,
              "P\x1B"
              "E");
    field_set(app().working_record, kLast,
              "Ad\x0C"
              "ams");
    MemoState& m = memo_state();
    field_set(m.buffer, kMemoSubject, "Bell\a\x7F");
    std::snprintf(memo_line(m.buffer, 1), kMemoLineSize, "%s",
                  "\x1B%-12345X@PJL\r\nreset\x1B"
                  "E");
    std::remove(path_of("LPT1.PRN").c_str());
    machine::printer_configure("");
    ASSERT_TRUE(run([] { memo_print(); }));
    machine::printer_shutdown();
    std::string bytes = printed();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\f');
    bytes.pop_back();
    // Only the heading labels' own ESC G and ESC H, and CR LF line ends.
    for (const char* own : {"\x1BG", "\x1BH"})
        for (size_t p = bytes.find(own); p != std::string::npos; p = bytes.find(own))
            bytes.erase(p, 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_FALSE((b < 0x20 || b == 0x7F) && c != '\r' && c != '\n') << int{b};
    }
    EXPECT_NE(bytes.find(" %-12345X@PJL  reset E\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(" Bell  "), std::string::npos);
    EXPECT_NE(bytes.find("P E"), std::string::npos);
    EXPECT_NE(bytes.find("Ad ams"), std::string::npos);
}

TEST_F(MemoPrint, PhoneLineWithoutAnExtensionThatIsNotANumber) {
    printer_options().epson = 2;
    for (const char* ext : {"", "x12"}) {
        SCOPED_TRACE(ext);
        field_set(default_record(), kExt, ext);
        std::remove(path_of("LPT1.PRN").c_str());
        machine::printer_configure("");
        ASSERT_TRUE(run([] { memo_print(); }));
        machine::printer_shutdown();
        EXPECT_NE(printed().find("Phone:   (555) 123-4567\r\n\r\n"), std::string::npos);
    }
}

TEST_F(MemoPrint, PrinterNotReadyStopsWhereTheUserGaveUpAndTheTextIsDrawnAgain) {
    machine::printer_configure(dir_ + "/no-such-directory/LPT1.PRN");
    host.type("Printed").enter();
    for (int i = 1; i < 20; ++i) host.extended(kDown);
    host.type("line 20 on the last row").extended(kF4).type("n").enter();  // Retry ? N
    EXPECT_FALSE(run([] { memo_editor(); }));
    machine::printer_shutdown();
    machine::printer_configure("");  // the next test prints to LPT1.PRN again
    EXPECT_EQ(text_at(22, 1, 25), "\xB3 line 20 on the last row");
    EXPECT_EQ(char_at(22, 79), 0xB3);  // the frame's side, written over by the question
    EXPECT_EQ(attr_at(22, 40), 0x17);
    EXPECT_FALSE(file_present("no-such-directory/LPT1.PRN"));
    // The cursor is back at the start of the line.
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 22);
    EXPECT_EQ(column, 3);
}

TEST_F(MemoPrint, APrintCommandThatFailsIsToldAtTheEndOfTheMemo) {
    machine::printer_configure(
        "|cat > /dev/null; echo 'lpr: The printer or class does not exist.' >&2; exit 1");
    host.type("Printed").extended(kF4);  // the box waits for its key: the script runs dry
    EXPECT_FALSE(run([] { memo_editor(); }));
    machine::printer_configure("");  // the next test prints to LPT1.PRN again
    EXPECT_NE(row_text(10).find(" ERROR "), std::string::npos);
    EXPECT_NE(row_text(11).find("The print command failed: exit status 1"), std::string::npos);
    EXPECT_NE(row_text(12).find("lpr: The printer or class does not exist."), std::string::npos);
    EXPECT_EQ(row_text(22).find("Retry"), std::string::npos);
}

}  // namespace
