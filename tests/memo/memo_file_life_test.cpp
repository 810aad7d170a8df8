// A list's memo file when the list goes with its last contact and when a new list of the same
// name is created: memos are never deleted unasked and never show under a new list unasked.
#include "memo/memo_file_life.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "lists/deletion.h"
#include "lists/file_select.h"
#include "memo/memo_fixture.h"

namespace {

class ListMemos : public MemoFixture {
protected:
    // SOLO, one contact, loaded; with `memos` memos written to it (0: a memo file without memos).
    void solo_list_with_memos(int memos) {
        make_list("SOLO", "", {{"Adams", "Ann"}});
        load_list("SOLO", 1);
        memo_file_open();
        ASSERT_EQ(memo_list_build(), 1);
        for (int i = 0; i < memos; ++i) {
            const auto record = memo("Adams", ("Memo " + std::to_string(i)).c_str());
            std::memcpy(memo_state().buffer, record.data(), kMemoRecordLength);
            memo_state().new_memo = 1;
            ASSERT_EQ(memo_write(), 1);
        }
        memo_file_close();
        memo_list_free();
    }
    // Remove, answered Y, on the only contact.
    void remove_last_contact() {
        host.type("y");
        ASSERT_TRUE(run([] { delete_record(); }));
        ASSERT_EQ(app().raw_mode, 1);
        ASSERT_FALSE(file_present("SOLO.PRX"));
    }
    // New list SOLO: the name, then the keys given; the run ends dry in the comment or form.
    void new_solo_list(const std::string& answer) {
        host.type("SOLO").enter();
        if (!answer.empty()) host.type(answer);
        EXPECT_FALSE(run([] { new_file(); }));
        EXPECT_TRUE(host.script_empty());
    }
    int memos_for_adams() {
        reset_program_state();
        start_program();
        memo_state_reset();
        std::strcpy(app().current_file_name, "SOLO");
        field_set(app().working_record, kLast, "Adams");
        memo_file_open();
        memo_list_build();
        const int count = memo_state().count;
        memo_file_close();
        memo_list_free();
        return count;
    }
};

TEST_F(ListMemos, MemoFileWithoutMemosGoesWithTheList) {
    solo_list_with_memos(0);
    ASSERT_TRUE(file_present("SOLO.NTE"));
    remove_last_contact();
    EXPECT_FALSE(file_present("SOLO.NTE"));
    // A new list of the name is not asked about anything.
    new_solo_list("");
    EXPECT_TRUE(file_present("SOLO.PRX"));
    EXPECT_FALSE(file_present("SOLO.NTE"));
}

TEST_F(ListMemos, MemosStayWhenTheListGoes) {
    solo_list_with_memos(2);
    remove_last_contact();
    EXPECT_TRUE(file_present("SOLO.NTE"));
    EXPECT_EQ(memos_for_adams(), 2);
}

TEST_F(ListMemos, NewListOfTheNameKeepsEarlierMemosOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* answer;
        bool kept;
    };
    const Case cases[] = {{"y", true}, {"n", false}, {"\r", true}};  // Enter: nothing deleted
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        reset_program_state();
        start_program();
        memo_state_reset();
        std::remove(path_of("SOLO.PRX").c_str());
        std::remove(path_of("SOLO.NTE").c_str());
        solo_list_with_memos(3);
        remove_last_contact();
        host.type("SOLO").enter();
        host.type(c.answer);
        EXPECT_FALSE(run([] { new_file(); }));
        EXPECT_TRUE(file_present("SOLO.PRX"));
        EXPECT_EQ(file_present("SOLO.NTE"), c.kept);
        if (c.kept) {
            EXPECT_EQ(memos_for_adams(), 3);
        }
    }
}

TEST_F(ListMemos, QuestionNamesTheList) {
    solo_list_with_memos(1);
    remove_last_contact();
    host.type("SOLO").enter();
    EXPECT_FALSE(run([] { new_file(); }));  // dry at the question
    EXPECT_EQ(text_at(22, 30, 36), "Keep the memos of an earlier SOLO ? ");
}

}  // namespace
