// The memo store: the memo file beside the list, the record's trailing lines, the memo list
// newest first, saving, reading and deleting by position, and records another program wrote.
#include "memo/memo_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/memo_date.h"
#include "memo/memo_fixture.h"
#include "platform/keyed/sqlite_store.h"
#include "platform/machine/keyring.h"
#include "tui/heap.h"
#include "tui/window.h"

namespace {

// Memo file and memo list are handled apart here: the list is built while the file is open, and
// its entries live until the list is freed. Most tests therefore run visit, save or read, leave,
// then visit again to prove that the file holds what the list showed.
class MemoStore : public MemoFixture {
protected:
    void TearDown() override {
        // -1 lifts a write failure that a test set, even when a failed ASSERT left the test early;
        // the setting lives outside the test object and would reach the next test.
        keyed::keyed_store_fail_writes(-1, true);
        MemoFixture::TearDown();
    }
    // Opens the memo file and builds the list for the working record.
    void visit() {
        memo_file_open();
        // A failed ASSERT in a void helper ends only the helper, so the calling test still runs on
        // after it.
        ASSERT_EQ(memo_list_build(), 1);
    }
    // Entry pointers taken from the list are dead after this; take them again after the next
    // visit.
    void leave() {
        memo_file_close();
        memo_list_free();
    }
    // Saves a new memo from the buffer.
    int save_new(const std::vector<uint8_t>& record) {
        MemoState& m = memo_state();
        std::memcpy(m.buffer, record.data(), kMemoRecordLength);
        m.new_memo = 1;
        // With no entry selected and new_memo 1, memo_write adds a record at the head instead of
        // updating one. The record passed in must hold at least kMemoRecordLength bytes.
        m.selected = nullptr;
        return memo_write();
    }
    // Searches from the head and gives the first match, or null when no entry has the subject.
    MemoEntry* entry_with(const std::string& subject) {
        for (MemoEntry* e = memo_state().head; e != nullptr; e = e->next)
            if (subject == e->subject) return e;
        return nullptr;
    }
};

TEST(MemoRecord, TrailingLinesGoAsBlanksAndComeBackEmpty) {
    struct Case {
        std::vector<int> typed;  // lines with text
        int blank_from;          // first line filled with blanks
    };
    const Case cases[] = {{{0, 2}, 3}, {{}, 1}, {{49}, 50}, {{0, 48}, 49}};
    for (const Case& c : cases) {
        std::vector<uint8_t> r(kMemoRecordLength, 0);
        for (int line : c.typed) std::memset(memo_line(r.data(), line), 'x', kMemoLineLength);
        std::vector<uint8_t> before = r;
        memo_fill_trailing_lines(r.data());
        for (int line = 0; line < kMemoLineCount; ++line) {
            const bool blank = line >= c.blank_from;
            EXPECT_EQ(std::string(memo_line(r.data(), line), kMemoLineSize),
                      blank ? std::string(kMemoLineSize, ' ')
                            : std::string(memo_line(before.data(), line), kMemoLineSize))
                << "line " << line << " of case blank_from " << c.blank_from;
        }
        memo_clear_trailing_lines(r.data());
        EXPECT_EQ(r, before) << c.blank_from;
    }
}

TEST(MemoRecord, TimeIsUnsignedLittleEndian) {
    std::vector<uint8_t> r(kMemoRecordLength, 0);
    // The top bit is set and all four bytes differ, so both a sign error and a wrong byte order
    // show: C4, the lowest byte, lands at 47 and F1 at 50.
    memo_set_time(r.data(), 0xF1E2D3C4u);
    EXPECT_EQ(r[47], 0xC4);
    EXPECT_EQ(r[50], 0xF1);
    EXPECT_EQ(memo_time(r.data()), 0xF1E2D3C4u);
}

TEST_F(MemoStore, DateTextIsEnglishWithTwoDigitDay) {
    char text[kDateTextSize];
    memo_date_text(kMemoClock, text);
    EXPECT_STREQ(text, "Tue Mar 05 14:30:00 2024\n");
    memo_date_text(0, text);
    EXPECT_STREQ(text, "Thu Jan 01 00:00:00 1970\n");
    // Taken as a signed 32-bit number this would be -1, a second before 1970. The texts are fixed
    // because the fixture sets the time zone to UTC.
    memo_date_text(0xFFFFFFFFu, text);  // beyond 2038: the time is unsigned
    EXPECT_STREQ(text, "Sun Feb 07 06:28:15 2106\n");
}

TEST_F(MemoStore, FirstVisitCreatesTheMemoFileAndLaterVisitsKeepIt) {
    EXPECT_FALSE(file_present("CLIENTS.NTE"));
    visit();
    EXPECT_TRUE(file_present("CLIENTS.NTE"));
    EXPECT_EQ(memo_state().count, 0);
    EXPECT_EQ(save_new(memo("Adams", "First")), 1);
    leave();

    visit();
    EXPECT_EQ(listed(), std::vector<std::string>{"First"});
    leave();
    // Two visits have come and gone, so a block still in use would be an entry that leave() did
    // not free.
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

TEST_F(MemoStore, StoredLinesAreTruncatedAndReadBackEmpty) {
    visit();
    ASSERT_EQ(save_new(memo("Adams", "Lines", {"one", "", "three"})), 1);
    {
        // A second position block on the same file, open beside the store's own; the braces close
        // it before the store reads again.
        OtherProgram other;
        const auto stored = other.records();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].size(), static_cast<size_t>(kMemoRecordLength));
        EXPECT_EQ(std::string(memo_line(stored[0].data(), 1), 2), std::string(2, '\0'));
        for (int line = 3; line < kMemoLineCount; ++line)
            EXPECT_EQ(std::string(memo_line(stored[0].data(), line), kMemoLineSize),
                      std::string(kMemoLineSize, ' '))
                << line;
    }
    // The buffer being edited is not touched by the save.
    EXPECT_EQ(memo_line(memo_state().buffer, 3)[0], '\0');

    // A pattern that no stored field holds: a byte that memo_read failed to write or clear would
    // differ in the comparison below.
    std::memset(memo_state().buffer, 0x55, kMemoRecordLength);
    ASSERT_EQ(memo_read(memo_state().head->position), 1);
    const std::vector<uint8_t> back(memo_state().buffer, memo_state().buffer + kMemoRecordLength);
    EXPECT_EQ(back, memo("Adams", "Lines", {"one", "", "three"}));
    leave();
}

TEST_F(MemoStore, ListRunsNewestFirstAndANewSubjectMovesToTheTop) {
    visit();
    // All three carry the same time, so the order M3, M2, M1 comes from the order of saving, not
    // from the clock.
    for (const char* s : {"M1", "M2", "M3"}) ASSERT_EQ(save_new(memo("Adams", s)), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"M3", "M2", "M1"}));
    EXPECT_EQ(memo_state().count, 3);
    EXPECT_EQ(text_at(0, 72, 2), " 3");
    EXPECT_EQ(attr_at(0, 72), 0x1E);  // yellow on the memo background

    // M1 taken from the list and saved with a new subject and time.
    MemoState& m = memo_state();
    // The selected entry tells memo_write which memo to update. The read must come before the
    // edits, since it overwrites the whole buffer.
    m.selected = entry_with("M1");
    ASSERT_EQ(memo_read(m.selected->position), 1);
    m.new_memo = 0;
    field_set(m.buffer, kMemoSubject, "M1 again");
    memo_set_time(m.buffer, kMemoClock + 60);
    ASSERT_EQ(memo_write(), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"M1 again", "M3", "M2"}));
    EXPECT_EQ(m.selected, nullptr);
    EXPECT_EQ(m.count, 3);

    // M2 saved with its subject unchanged keeps its place and takes the new time.
    m.selected = entry_with("M2");
    ASSERT_EQ(memo_read(m.selected->position), 1);
    m.new_memo = 0;
    memo_set_time(m.buffer, kMemoClock + 120);
    ASSERT_EQ(memo_write(), 1);
    // M2 now has the latest time yet stays last: only a changed subject moves an entry to the top.
    EXPECT_EQ(listed(), (std::vector<std::string>{"M1 again", "M3", "M2"}));
    EXPECT_EQ(entry_with("M2")->time, kMemoClock + 120);
    leave();

    // The next visit lists them in the order they were created.
    visit();
    // An update leaves the record at its place among those of the same name, so a rebuilt list
    // puts M1 again last, unlike the list held in memory before.
    EXPECT_EQ(listed(), (std::vector<std::string>{"M3", "M2", "M1 again"}));
    EXPECT_EQ(entry_with("M1 again")->time, kMemoClock + 60);
    leave();
}

TEST_F(MemoStore, NamesShareMemosAndOtherNamesStayOut) {
    visit();
    save_new(memo("Adams", "to Adams"));
    // Adamson begins with Adams, so a match on the leading letters alone would let this memo into
    // the Adams list.
    save_new(memo("Adamson", "to Adamson"));
    save_new(memo("Baker", "to Baker"));
    leave();
    // The second Adams sees the memo written for the first; Baker only his own.
    app().working_record[kFirst.offset] = 'X';
    visit();
    EXPECT_EQ(listed(), std::vector<std::string>{"to Adams"});
    leave();
    // The name is read from the working record when the list is built, so it has to change before
    // the visit.
    field_set(app().working_record, kLast, "Baker");
    visit();
    EXPECT_EQ(listed(), std::vector<std::string>{"to Baker"});
    leave();
}

TEST_F(MemoStore, DeleteRemovesExactlyTheEntrysRecord) {
    visit();
    for (const char* s : {"M1", "M2", "M3"}) save_new(memo("Adams", s));
    // The file stands on M3 (the last insert); M2 is deleted by its position.
    ASSERT_EQ(memo_delete(entry_with("M2")), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"M3", "M1"}));
    EXPECT_EQ(memo_state().count, 2);
    EXPECT_EQ(text_at(0, 72, 2), " 2");
    leave();
    // The second visit builds the list from the file, which shows that the record went and not
    // just its entry.
    visit();
    EXPECT_EQ(listed(), (std::vector<std::string>{"M3", "M1"}));
    leave();
}

TEST_F(MemoStore, RefusedSaveAndDeleteChangeNothing) {
    visit();
    save_new(memo("Adams", "Kept"));
    keyed::keyed_store_fail_writes(0, true);

    // Both keys are queued ahead, one for the save and one for the delete; the empty script at the
    // end proves that each box took its key.
    host.type("x").type("x");  // the two error boxes
    EXPECT_TRUE(run([&] { EXPECT_EQ(save_new(memo("Adams", "Lost", {"typed"})), 0); }));
    EXPECT_EQ(listed(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(memo_state().count, 1);
    // The typed text survives the refused save in the buffer, so the user can try again.
    EXPECT_STREQ(memo_line(memo_state().buffer, 0), "typed");

    EXPECT_TRUE(run([&] { EXPECT_EQ(memo_delete(memo_state().head), 0); }));
    EXPECT_EQ(listed(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(memo_state().count, 1);
    EXPECT_TRUE(host.script_empty());
    keyed::keyed_store_fail_writes(-1, true);
    leave();
}

TEST_F(MemoStore, FailedReadGivesABlankMemo) {
    visit();
    save_new(memo("Adams", "Gone", {"text"}));
    // Kept as a number, because the list still shows the entry after the record itself is gone.
    const uint32_t position = memo_state().head->position;
    {
        OtherProgram other;  // another program deletes it meanwhile
        uint8_t r[kMemoRecordLength] = {};
        // Get direct takes the position from the first four bytes of the data buffer, lowest
        // first: 0x0105 goes in as 05 01 00 00. It makes that record current, which is the one the
        // delete then removes.
        for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(position >> (8 * i));
        uint16_t length = kMemoRecordLength;
        ASSERT_EQ(record_call(kOpGetDirect, other.block, r, length, other.key, 0), 0);
        length = kMemoRecordLength;
        ASSERT_EQ(record_call(kOpDelete, other.block, r, length, other.key, 0), 0);
    }
    std::memset(memo_state().buffer, 'z', kMemoRecordLength);
    host.type("x");
    EXPECT_TRUE(run([&] { EXPECT_EQ(memo_read(position), 0); }));
    EXPECT_EQ(window_top(), nullptr);
    EXPECT_TRUE(host.script_empty());  // the status was shown
    EXPECT_EQ(std::vector<uint8_t>(memo_state().buffer, memo_state().buffer + kMemoRecordLength),
              std::vector<uint8_t>(kMemoRecordLength, 0));
    leave();
}

TEST_F(MemoStore, RecordsAnotherProgramWroteAreReadWithinTheirSlots) {
    // OtherProgram can open only a file that exists, so one visit without a list creates it.
    memo_file_open();  // created as the editor creates it
    memo_file_close();
    {
        OtherProgram other;
        // No terminator after the name, the highest time there is.
        std::vector<uint8_t> full(kMemoRecordLength, 'x');
        field_set(full.data(), kMemoTo, "Adams");
        // The subject fills its slot to the last byte, so a reader that waits for a terminator
        // would run on into whatever follows.
        std::memset(full.data() + kMemoSubject.offset, 'S', kMemoSubject.size);
        memo_set_time(full.data(), 0xFFFFFFFFu);
        ASSERT_EQ(other.insert(full), 0);
        // Only the fixed part and part of line 1.
        std::vector<uint8_t> shorter = memo("Adams", "Short");
        // The record ends five bytes into the first line; the lines after that are not stored at
        // all.
        shorter.resize(kMemoFixedLength + 5);
        std::memcpy(shorter.data() + kMemoFixedLength, "Hello", 5);
        ASSERT_EQ(other.insert(shorter), 0);
    }
    visit();
    ASSERT_EQ(memo_state().count, 2);
    // Short was inserted second and stands first, although the other memo has the highest time
    // possible.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Short", std::string(30, 'S')}));

    MemoState& m = memo_state();
    ASSERT_EQ(memo_read(m.head->next->position), 1);
    EXPECT_EQ(memo_time(m.buffer), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(field_text(m.buffer, kMemoSubject)), std::string(30, 'S'));
    for (int line = 0; line < kMemoLineCount; ++line)
        EXPECT_EQ(std::string(memo_line(m.buffer, line)), std::string(75, 'x')) << line;

    // Bytes left over from here would show as z in the lines that the short record lacks.
    std::memset(m.buffer, 'z', kMemoRecordLength);
    ASSERT_EQ(memo_read(m.head->position), 1);
    EXPECT_STREQ(memo_line(m.buffer, 0), "Hello");
    for (int line = 1; line < kMemoLineCount; ++line)
        EXPECT_EQ(memo_line(m.buffer, line)[0], '\0') << line;
    leave();
}

TEST_F(MemoStore, OutOfMemoryKeepsTheMemosFoundSoFar) {
    visit();
    for (const char* s : {"M1", "M2", "M3"}) save_new(memo("Adams", s));
    leave();
    memo_file_open();
    // Entries are made in file order, each put at the head: M1 and M2 succeed, M3 fails, which
    // leaves M2, M1.
    heap_fail_after(3);  // the third entry
    host.type("x");      // the memo error box
    int built = 0;
    // Called directly because visit() insists on a result of 1, while running out of memory gives
    // -1.
    EXPECT_TRUE(run([&] { built = memo_list_build(); }));
    heap_fail_after(0);
    EXPECT_EQ(built, -1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"M2", "M1"}));
    EXPECT_EQ(memo_state().go_on, 0);
    EXPECT_EQ(window_top(), nullptr);
    leave();
}

TEST_F(MemoStore, OnlyAKeyTypedAfterTheMemoErrorBoxDismissesIt) {
    // These keys wait in the keyboard queue before the box opens. The box has to discard all
    // twenty, or the first y would dismiss it unread and the x would stay in the script.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(machine::keyboard_type('y', 0x15));
    host.type("x");
    ASSERT_TRUE(run([] { memo_error_box("Out of memory"); }));
    EXPECT_TRUE(host.script_empty());  // the x typed afterwards was the key it took
    EXPECT_TRUE(machine::keyring_empty());
    EXPECT_EQ(machine::keyboard_queued(), 0u);
}

}  // namespace
