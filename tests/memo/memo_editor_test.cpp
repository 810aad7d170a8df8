// The memo editor on the scripted front end: typing, word wrap at column 75, the last line,
// paging, inserting and deleting lines, the confirmation boxes and every command.
#include "memo/memo_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "memo/memo_dialogs.h"
#include "memo/memo_fixture.h"
#include "platform/keyed/sqlite_store.h"
#include "support/pg_test_server.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr uint8_t kF2 = 60, kF3 = 61, kF5 = 63, kF10 = 68;
constexpr uint8_t kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81, kEnd = 79;

class MemoEditor : public MemoFixture {
protected:
    void TearDown() override {
        keyed::keyed_store_fail_writes(-1, true);
        MemoFixture::TearDown();
    }
    // Runs the editor as the Memos item does; true when it ended by itself.
    bool edit() {
        cursor_on();
        const bool ended = run([] { memo_editor(); });
        return ended;
    }
    // F10, answered Y: the editor ends.
    ScriptedHost& quit() { return host.extended(kF10).type("y"); }
    // Puts memos into CLIENTS.NTE as another program would, oldest first.
    void stored(const std::vector<std::vector<uint8_t>>& memos) {
        memo_file_open();
        memo_file_close();
        OtherProgram other;
        for (const auto& m : memos) ASSERT_EQ(other.insert(m), 0);
    }
    static std::vector<std::string> numbered_lines(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
        return lines;
    }
    // The memos in the file, oldest first.
    std::vector<std::vector<uint8_t>> file_memos() {
        OtherProgram other;
        return other.records();
    }
    static std::string line_of(const std::vector<uint8_t>& record, int line) {
        std::string text(memo_line(record.data(), line), kMemoLineSize);
        return text.substr(0, text.find('\0')).substr(0, text.find_last_not_of(' ') + 1);
    }
    // The screen's text area row (columns 3-77) without its trailing blanks.
    std::string text_row(int row) const {
        std::string t = text_at(row, 3, 75);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    std::string line_number() const { return text_at(1, 72, 2); }
    int cursor_row() const {
        int r = 0, c = 0;
        get_cursor(r, c);
        return r;
    }
    int cursor_column() const {
        int r = 0, c = 0;
        get_cursor(r, c);
        return c;
    }
};

TEST_F(MemoEditor, ScreenShowsRecipientCountAndFrame) {
    EXPECT_FALSE(edit());  // the script runs dry on the Subject
    EXPECT_EQ(text_at(0, 1, 21), "       To: Ann Adams ");
    EXPECT_EQ(text_at(0, 65, 9), "Memos:  0");
    EXPECT_EQ(text_at(1, 1, 11), "  Subject: ");
    EXPECT_EQ(text_at(1, 44, 17), "Date: Mar 05 2024");
    EXPECT_EQ(text_at(1, 66, 8), "Line:  1");
    EXPECT_EQ(char_at(2, 1), 0xD5);
    EXPECT_EQ(char_at(2, 79), 0xB8);
    EXPECT_EQ(char_at(12, 1), 0xB3);
    EXPECT_EQ(char_at(23, 79), 0xBE);
    EXPECT_EQ(text_at(24, 1, 24), " F1 - Help   F2 - Save  ");
    EXPECT_EQ(attr_at(1, 12), 0x70);  // the Subject: black on light grey
    EXPECT_EQ(attr_at(0, 2), 0x1B);   // captions light cyan on the memo background
    EXPECT_EQ(attr_at(5, 10), 0x17);  // text in the screen foreground on the memo background
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 12);
}

TEST_F(MemoEditor, SavedMemoIsStoredListedAndTheNextIsBlank) {
    host.type("Budget").enter().type("Hello there").enter().type("Second line");
    host.extended(kF2).type("y");
    quit();
    ASSERT_TRUE(edit());
    const auto memos = file_memos();
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_STREQ(field_text(memos[0].data(), kMemoTo), "Adams");
    EXPECT_STREQ(field_text(memos[0].data(), kMemoSubject), "Budget");
    EXPECT_EQ(line_of(memos[0], 0), "Hello there");
    EXPECT_EQ(line_of(memos[0], 1), "Second line");
    EXPECT_EQ(memo_time(memos[0].data()), kMemoClock);
    EXPECT_EQ(text_at(0, 72, 2), " 1");
    // After the save the screen holds a new blank memo.
    EXPECT_EQ(text_row(3), "");
    EXPECT_EQ(text_at(1, 12, 6), "      ");
    EXPECT_EQ(heap_blocks_in_use(), 0u);
    EXPECT_EQ(window_top(), nullptr);
}

// Typing into the last column of a line: the cursor goes to the next line, and a last word of
// at most 14 characters in the last 15 columns goes with it when that line was empty.
TEST_F(MemoEditor, WordWrapAtColumn75) {
    struct Case {
        const char* name;
        std::string typed;  // typed on line 1 at once (a paste), then "Z"
        std::string line1;  // afterwards
        std::string line2;
    };
    const std::string x60(60, 'x'), x64(64, 'x'), x59(59, 'x'), y74(74, 'y'), y75(75, 'y');
    const Case cases[] = {
        {"a 10-letter word moves", x64 + " abcdefghij", x64, "abcdefghijZ"},
        {"a 14-letter word at column 61 moves", x60 + " abcdefghijklmn", x60, "abcdefghijklmnZ"},
        {"a 15-letter word stays", x59 + " abcdefghijklmno", x59 + " abcdefghijklmno", "Z"},
        {"no blank: nothing moves", y75, y75, "Z"},
        {"a line ending in a blank", y74 + " ", y74, "Z"},
        // Letters of code page 437 are typed as any letter, the last one at column 75 too.
        {"a word of code page 437 letters moves", x64 + " Jos\x82 M\x81ll\x82", x64 + " Jos\x82",
         "M\x81ll\x82Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.type("S").enter().paste(c.typed).type("Z");
        EXPECT_FALSE(edit());
        EXPECT_EQ(std::string(memo_line(memo_state().buffer, 0)), c.line1);
        EXPECT_EQ(std::string(memo_line(memo_state().buffer, 1)), c.line2);
        EXPECT_EQ(text_row(3), c.line1);
        EXPECT_EQ(text_row(4), c.line2);
        EXPECT_EQ(line_number(), " 2");
        EXPECT_EQ(cursor_row(), 4);
        EXPECT_EQ(cursor_column(), 3 + static_cast<int>(c.line2.size()));
    }
}

TEST_F(MemoEditor, FullLineOverANonEmptyLineCarriesNothing) {
    const std::string line1 = std::string(64, 'x') + " abcdefghij";
    stored({memo("Adams", "S", {"", "old text"})});
    host.extended(kF5).enter();  // the memo from the list
    host.enter().paste(line1).type("Z");
    EXPECT_FALSE(edit());
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 0)), line1);
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 1)), "Zld text");
    EXPECT_EQ(cursor_column(), 4);
}

// Ctrl+Enter and a declined Quit by Escape move on without carrying a word: only a full line
// wraps.
TEST_F(MemoEditor, MovingOnFromAShortLineCarriesNothing) {
    const std::string line1 = std::string(64, 'x') + " abcdefghi";  // 74 characters
    host.type("S").enter().paste(line1).key(10, 0x1C).type("Z");
    EXPECT_FALSE(edit());
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 0)), line1);
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 1)), "Z");

    host.type("S").enter().paste(line1).escape().type("n").type("Z");
    EXPECT_FALSE(edit());
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 0)), "");  // Escape gave back the line
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 1)), "Z");
}

TEST_F(MemoEditor, PastedParagraphArrivesWhole) {
    std::string paragraph;
    for (int i = 0; paragraph.size() < 2000; ++i)
        paragraph += "word" + std::to_string(i) + (i % 7 == 6 ? ", and " : " ");
    paragraph.resize(2000);
    host.type("Paste").enter().paste(paragraph);
    host.extended(kF2).type("y");
    quit();
    ASSERT_TRUE(edit());
    const auto memos = file_memos();
    ASSERT_EQ(memos.size(), 1u);
    // Every character comes back in order; a carried word leaves its blank behind as the
    // line's end.
    std::string joined;
    for (int line = 0; line < kMemoLineCount; ++line) {
        const std::string text = line_of(memos[0], line);
        if (text.empty()) break;
        if (!joined.empty() && joined.back() != ' ' && text.front() != ' ' &&
            paragraph[joined.size()] == ' ')
            joined += ' ';
        joined += text;
    }
    EXPECT_EQ(joined, paragraph.substr(0, paragraph.find_last_not_of(' ') + 1));
    EXPECT_EQ(host.keys_refused(), 0);
}

TEST_F(MemoEditor, LastLineKeepsTheCursorOnLine50) {
    host.type("S").enter().extended(kPgDn).extended(kPgDn).extended(kPgDn);
    host.paste(std::string(75, 'q')).type("r");
    host.enter().extended(kDown);  // nothing below line 50
    EXPECT_FALSE(edit());
    EXPECT_EQ(line_number(), "50");
    EXPECT_EQ(std::string(memo_line(memo_state().buffer, 49)), "r" + std::string(74, 'q'));
    EXPECT_EQ(cursor_row(), 22);
    EXPECT_EQ(cursor_column(), 3);
}

// Paging moves the line and the view by 20; lines are shown to the user as 1-50.
TEST_F(MemoEditor, PagingMovesTheLineAndTheView) {
    struct Case {
        const char* keys;  // from line 1: d Down, n PgDn, u PgUp (a count before a letter)
        int line;          // the line afterwards
        int top;           // the first line shown
        int row;           // the cursor's screen row
    };
    const Case cases[] = {
        {"n", 20, 1, 22},          // line 1: to the bottom of the page, the page stays
        {"4d n", 25, 21, 7},       // line 5
        {"14d n", 35, 31, 7},      // line 15
        {"34d n", 50, 31, 22},     // line 35
        {"9d n", 30, 21, 12},      // line 10: the view moves down 20
        {"49d n", 50, 31, 22},     // line 50: nothing
        {"24d u", 5, 1, 7},        // line 25
        {"11d u", 1, 1, 3},        // line 12
        {"n n 5d u", 25, 11, 17},  // line 45 with lines 31-50 shown
        {"44d u", 25, 6, 22},      // line 45 with lines 26-45 shown
        {"22d n u u", 3, 1, 5},
        {"30d u u", 1, 1, 3},  // PgUp from lines 1-20 shows lines 1-20 wherever the view was
    };
    stored({memo("Adams", "Paged", numbered_lines(50))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        host.extended(kF5).enter().enter();  // the memo from the list, then line 1
        int count = 0;
        for (const char* k = c.keys; *k; ++k) {
            if (*k >= '0' && *k <= '9') {
                count = count * 10 + (*k - '0');
                continue;
            }
            if (*k == ' ') continue;
            const uint8_t scan = *k == 'd' ? kDown : *k == 'n' ? kPgDn : kPgUp;
            for (int i = 0; i < (count ? count : 1); ++i) host.extended(scan);
            count = 0;
        }
        EXPECT_FALSE(edit());
        EXPECT_EQ(line_number(), (c.line < 10 ? " " : "") + std::to_string(c.line));
        EXPECT_EQ(text_row(3), "L" + std::to_string(c.top));
        EXPECT_EQ(text_row(22), "L" + std::to_string(c.top + 19));
        EXPECT_EQ(cursor_row(), c.row);
        EXPECT_EQ(text_row(c.row), "L" + std::to_string(c.line));
    }
}

TEST_F(MemoEditor, UpFromLine1EditsTheSubjectAndQuitThereEndsAtOnce) {
    host.type("Subj").enter().type("one").extended(kUp).extended(kEnd).type("ect");
    quit();
    ASSERT_TRUE(edit());
    EXPECT_EQ(text_at(1, 12, 8), "Subject ");
    EXPECT_TRUE(file_memos().empty());
}

// Insert line and Delete line, on a memo whose lines are L1 ... L50 (or fewer).
TEST_F(MemoEditor, InsertAndDeleteLines) {
    struct Case {
        const char* name;
        int lines;                        // lines of the stored memo
        int at;                           // line (1-50) the command is given on
        bool insert;                      // Ctrl+N (else Ctrl+Y)
        std::vector<std::string> expect;  // lines 1-50 afterwards, "" for empty
        int beeps;
    };
    auto numbered = [](int count) {
        std::vector<std::string> v = numbered_lines(count);
        v.resize(kMemoLineCount);
        return v;
    };
    auto with = [](std::vector<std::string> v, int line, bool insert) {
        if (insert) {
            v.insert(v.begin() + line - 1, "");
        } else {
            v.erase(v.begin() + line - 1);
            v.push_back("");
        }
        v.resize(kMemoLineCount);
        return v;
    };
    std::vector<std::string> last_cleared = numbered(50);
    last_cleared[49] = "";
    const Case cases[] = {
        {"insert on line 3", 10, 3, true, with(numbered(10), 3, true), 0},
        {"delete on line 3", 10, 3, false, with(numbered(10), 3, false), 0},
        {"insert on a full memo is refused", 50, 3, true, numbered(50), 1},
        {"insert on line 50 when it is empty", 49, 50, true, numbered(49), 0},
        {"delete on line 50 clears it", 50, 50, false, last_cleared, 0},
        {"delete on line 25 below the view's top", 50, 25, false, with(numbered(50), 25, false), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.clear_tones();
        memo_file_open();
        memo_file_close();
        {
            OtherProgram other;
            ASSERT_EQ(other.insert(memo("Adams", c.name, numbered_lines(c.lines))), 0);
        }
        host.extended(kF5).enter().enter();
        for (int i = 1; i < c.at; ++i) host.extended(kDown);
        if (c.insert) host.key(14, 0x31);  // Ctrl+N
        else host.key(25, 0x15);           // Ctrl+Y
        EXPECT_FALSE(edit());
        std::vector<std::string> lines;
        for (int i = 0; i < kMemoLineCount; ++i)
            lines.emplace_back(memo_line(memo_state().buffer, i));
        EXPECT_EQ(lines, c.expect);
        // The screen shows what the buffer holds.
        const int top = memo_state().line - (memo_state().row - 3);
        for (int row = 3; row <= 22; ++row)
            EXPECT_EQ(text_row(row), lines[static_cast<size_t>(top + row - 3)]) << row;
        EXPECT_EQ(cursor_column(), 3);
        EXPECT_EQ(host.tones().size(), static_cast<size_t>(c.beeps));
        // The memo on the list is no longer needed.
        memo_file_open();
        memo_list_build();
        memo_delete(memo_state().head);
        memo_file_close();
        memo_list_free();
    }
}

TEST_F(MemoEditor, LineEditingInTheSubjectDoesNothing) {
    stored({memo("Adams", "S", {"AAA", "BBB"})});
    host.extended(kF5).enter();
    host.key(25, 0x15).key(14, 0x31).alt('d').alt('i');  // on the Subject
    EXPECT_FALSE(edit());
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "AAA");
    EXPECT_STREQ(memo_line(memo_state().buffer, 1), "BBB");
    EXPECT_EQ(text_row(3), "AAA");
}

TEST_F(MemoEditor, EscapeAfterDeleteLineKeepsTheLineThatMovedUp) {
    stored({memo("Adams", "S", {"AAA", "BBB", "CCC"})});
    host.extended(kF5).enter().enter();
    host.key(25, 0x15).escape().type("n");  // Ctrl+Y, then Escape, Quit declined
    EXPECT_FALSE(edit());
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "BBB");
    EXPECT_STREQ(memo_line(memo_state().buffer, 1), "CCC");
    EXPECT_EQ(line_number(), " 2");
}

TEST_F(MemoEditor, CommandsOnAFullLineEndThePass) {
    // End on a full line puts the field at its end position; a confirmed Save still saves.
    host.type("Full").enter().paste(std::string(74, 'f') + "g").extended(kUp).extended(kDown);
    host.extended(kEnd).extended(kF2).type("y");
    quit();
    ASSERT_TRUE(edit());
    ASSERT_EQ(file_memos().size(), 1u);
}

// The Alt aliases reach the same commands as the function keys.
TEST_F(MemoEditor, AltKeysAreTheCommandsAliases) {
    struct Case {
        char letter;
        const char* question;  // shown in the confirmation box, where the run ends
    };
    const Case cases[] = {
        {'s', "Save Current Memo ? : N"},
        {'w', "Save Current Memo ? : N"},
        {'c', "Clear contents of this memo ? : N"},
        {'q', "Quit ? : N"},
        {'x', "Quit ? : N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        host.type("S").enter().alt(c.letter);
        EXPECT_FALSE(edit());
        EXPECT_NE(text_at(19, 19, 46).find(c.question), std::string::npos) << text_at(19, 19, 46);
    }
    // Alt+L: the memo list; Alt+P: the printout.
    stored({memo("Adams", "Listed")});
    host.alt('l');
    EXPECT_FALSE(edit());
    EXPECT_EQ(text_at(4, 2, 6), "Listed");
    host.alt('p');
    EXPECT_FALSE(edit());
    EXPECT_TRUE(file_present("LPT1.PRN"));
}

// Only Y or y confirms; N, n and every other key that ends the answer count as N. Enter and
// Escape only beep.
TEST_F(MemoEditor, ConfirmBoxAnswers) {
    struct Case {
        const char* name;
        std::function<void(ScriptedHost&)> keys;
        int result;
        int beeps;
    };
    const Case cases[] = {
        {"y", [](ScriptedHost& h) { h.type("y"); }, 1, 0},
        {"Y", [](ScriptedHost& h) { h.type("Y"); }, 1, 0},
        {"n", [](ScriptedHost& h) { h.type("n"); }, 0, 0},
        {"N", [](ScriptedHost& h) { h.type("N"); }, 0, 0},
        {"Up", [](ScriptedHost& h) { h.extended(kUp); }, 0, 0},
        {"PgDn", [](ScriptedHost& h) { h.extended(kPgDn); }, 0, 0},
        {"F10", [](ScriptedHost& h) { h.extended(kF10); }, 0, 0},
        {"F3 beeps, then y", [](ScriptedHost& h) { h.extended(kF3).type("y"); }, 1, 1},
        {"Enter and Escape beep, then y", [](ScriptedHost& h) { h.enter().escape().type("y"); }, 1,
         2},
        {"x beeps, then n", [](ScriptedHost& h) { h.type("x").type("n"); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.clear_tones();
        c.keys(host);
        int result = -1;
        std::string shown;
        ASSERT_TRUE(run([&] { result = memo_confirm(" Quit ? : "); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(host.tones().size(), static_cast<size_t>(c.beeps));
        EXPECT_EQ(window_top(), nullptr);
        EXPECT_TRUE(host.script_empty());
    }
}

TEST_F(MemoEditor, ConfirmBoxAndNoticeLayout) {
    host.type("S").enter().extended(kF2);
    EXPECT_FALSE(edit());  // the script runs dry in the box
    EXPECT_EQ(text_at(19, 19, 46), "            Save Current Memo ? : N           ");
    EXPECT_EQ(char_at(18, 18), 0xC9);  // ╔
    EXPECT_EQ(char_at(20, 65), 0xBC);  // ╝
    EXPECT_EQ(attr_at(19, 30), 0x1F);  // white on blue
    EXPECT_EQ(attr_at(19, 53), 0x1E);  // the answer yellow on blue
    EXPECT_EQ(attr_at(18, 18), 0x1E);

    // The notice, left on the screen by a run that ends while it waits.
    EXPECT_FALSE(run([] { memo_notice("Maximum number of Memos has been reached."); }));
    EXPECT_EQ(text_at(13, 19, 46), "  Maximum number of Memos has been reached.   ");
    EXPECT_EQ(text_at(12, 35, 13), " PRESS A KEY ");
    EXPECT_EQ(attr_at(12, 36), 0x0A);  // the title light green on black
    EXPECT_EQ(attr_at(13, 30), 0x0F);  // white on black
    EXPECT_EQ(attr_at(14, 18), 0x0E);  // the border yellow on black
}

TEST_F(MemoEditor, ClearStartsABlankMemoAndDeclinedCommandsChangeNothing) {
    host.type("Keep").enter().type("text");
    host.extended(kF3).type("n");   // Clear declined
    host.extended(kF10).type("n");  // Quit declined
    host.extended(kF2).type("n");   // Save declined
    EXPECT_FALSE(edit());
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "text");
    EXPECT_STREQ(field_text(memo_state().buffer, kMemoSubject), "Keep");

    host.type("Gone").enter().type("text").extended(kF3).type("y");
    EXPECT_FALSE(edit());
    EXPECT_EQ(memo_line(memo_state().buffer, 0)[0], '\0');
    EXPECT_EQ(text_row(3), "");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_TRUE(file_memos().empty());
}

TEST_F(MemoEditor, OldMemosWithNoneLeavesTheMemoAsItIs) {
    host.type("Mine").enter().type("typed").extended(kF5).type("!");
    EXPECT_FALSE(edit());
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "typed!");
    EXPECT_EQ(window_top(), nullptr);
}

TEST_F(MemoEditor, FailedSaveKeepsTheTypedMemo) {
    stored({});  // the memo file is there; only the save fails
    host.type("Draft").enter().type("precious words");
    keyed::keyed_store_fail_writes(0, true);
    host.extended(kF2).type("y").type("x");  // the error box
    EXPECT_FALSE(edit());
    EXPECT_EQ(memo_state().count, 0);
    EXPECT_EQ(memo_state().head, nullptr);
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "precious words");
    EXPECT_STREQ(field_text(memo_state().buffer, kMemoSubject), "Draft");
    EXPECT_EQ(text_row(3), "precious words");
    EXPECT_EQ(text_at(1, 12, 5), "Draft");
}

// Two runs on one memo: this run opens it from the list and types, the other run saves or
// deletes it first. The save is refused in words, the typed memo stays, and the next save stores
// it as a new memo beside the other run's. On list files and on the server.
struct LostUpdateCase {
    const char* what;
    bool on_server;
    bool deleted;
};

void PrintTo(const LostUpdateCase& c, std::ostream* os) { *os << c.what; }

class MemoLostUpdate : public MemoEditor, public ::testing::WithParamInterface<LostUpdateCase> {
protected:
    void SetUp() override {
        if (GetParam().on_server) {
            std::string connection, why;
            if (!pg_test_server(connection, why)) GTEST_SKIP() << why;
            on_server_ = true;
        }
        started_ = true;
        MemoEditor::SetUp();
    }
    void TearDown() override {
        if (started_) MemoEditor::TearDown();
    }
    bool started_ = false;
};

TEST_P(MemoLostUpdate, IsRefusedInWordsAndTheTypedMemoSavesAsNew) {
    const bool deleted = GetParam().deleted;
    stored({memo("Adams", "Plan", {"first words"})});
    host.extended(kF5).enter().type("Mine");
    host.then([deleted] {
        OtherProgram other;
        std::vector<uint8_t> r;
        ASSERT_EQ(other.first_to("Adams", r), 0);
        if (deleted) {
            ASSERT_EQ(other.remove(), 0);
            return;
        }
        field_set(r.data(), kMemoSubject, "Theirs");
        ASSERT_EQ(other.update(r), 0);
    });
    std::string box;
    host.extended(kF2).type("y").then([&] { box = row_text(11); }).type("k");
    host.extended(kF2).type("y");
    quit();
    ASSERT_TRUE(edit());
    EXPECT_NE(box.find(deleted ? "Memo deleted by another run" : "Memo changed by another run"),
              std::string::npos)
        << box;
    const auto memos = file_memos();
    std::vector<std::string> subjects;
    for (const auto& m : memos) subjects.emplace_back(field_text(m.data(), kMemoSubject));
    EXPECT_EQ(subjects, deleted ? (std::vector<std::string>{"Mine"})
                                : (std::vector<std::string>{"Theirs", "Mine"}));
    for (const auto& m : memos) EXPECT_EQ(line_of(m, 0), "first words");
}

INSTANTIATE_TEST_SUITE_P(MemoEditor, MemoLostUpdate,
                         ::testing::Values(LostUpdateCase{"ChangedOnListFiles", false, false},
                                           LostUpdateCase{"DeletedOnListFiles", false, true},
                                           LostUpdateCase{"ChangedOnTheServer", true, false},
                                           LostUpdateCase{"DeletedOnTheServer", true, true}),
                         [](const ::testing::TestParamInfo<LostUpdateCase>& info) {
                             return info.param.what;
                         });

TEST_F(MemoEditor, LimitOf300RefusesANewMemoAndKeepsItsText) {
    std::vector<std::vector<uint8_t>> many;
    for (int i = 0; i < kMemoLimit; ++i)
        many.push_back(memo("Adams", ("M" + std::to_string(i)).c_str()));
    stored(many);
    host.type("One more").enter().type("my text");
    host.extended(kF2).type("y").type("k");  // the notice, a key
    host.type("!");
    EXPECT_FALSE(edit());
    EXPECT_EQ(memo_state().count, kMemoLimit);
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "my text!");
    EXPECT_EQ(file_memos().size(), static_cast<size_t>(kMemoLimit));

    // A memo taken from the list can still be saved.
    host.extended(kF5).enter().type("Changed").extended(kF2).type("y");
    quit();
    ASSERT_TRUE(edit());
    const auto memos = file_memos();
    ASSERT_EQ(memos.size(), static_cast<size_t>(kMemoLimit));
    EXPECT_STREQ(field_text(memos.back().data(), kMemoSubject), "Changed");
}

TEST_F(MemoEditor, RunEndingInsideGivesEverythingBack) {
    stored({memo("Adams", "A"), memo("Adams", "B")});
    host.extended(kF5);
    EXPECT_FALSE(edit());  // ends in the memo list window
    EXPECT_EQ(heap_blocks_in_use(), 0u);
    EXPECT_EQ(screen_key_command(kF2), nullptr);
    // The memo file was closed: it opens again.
    memo_file_open();
    EXPECT_EQ(memo_list_build(), 1);
    EXPECT_EQ(memo_state().count, 2);
    memo_file_close();
    memo_list_free();
}

}  // namespace
