// Browsing and search: the steps through a real list under each index, the SEARCH sub-menu,
// reposition, and the header record kept out of sight.
#include "lists/browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/colours.h"
#include "core/program_state.h"
#include "lists/list_builder.h"
#include "lists/record_panel.h"
#include "support/program_fixture.h"
#include "tui/keys.h"
#include "tui/menu.h"
#include "tui/video.h"

namespace {

std::string padded(const std::string& s, int n) {
    return s + std::string(static_cast<size_t>(n) - s.size(), ' ');
}

class Browse : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        // Davis has no Company, Key or Zip: it is only under the Last Name index.
        make_list(
            "CLIENTS", "Customers",
            {indexed("Clark", "Cy", "Crane", "90210-", "C1"),
             indexed("Adams", "Ann", "Acme", "66212-", "A1"),
             indexed("Evans", "Eve", "Ember", "30301-", "E1"),
             indexed("Baker", "Bob", "Bolt", "10001-", "B1"), indexed("Davis", "Dan", "", "", ""),
             indexed("de Vries", "Dirk", "Dutch", "K1A-0B1", "D1")});
        load_list("CLIENTS", 6);
        show_record_panel();
    }
    std::string current() const { return field_string(app().working_record, kLast); }
    // Runs the main menu's box with the browsing keys scripted, then leaves it with Esc.
    void menu_with(const std::function<void(ScriptedHost&)>& keys) {
        keys(host);
        host.escape();
        static const char* const items[] = {"Files ", "Add "};
        const ColourScheme& c = colours();
        ASSERT_TRUE(run([&] {
            menu_bar(22, 2, items, 2, c.menu_foreground, c.menu_background, 0, c.menu_foreground,
                     c.menu_background, 15, 1, " MAIN MENU ", nullptr);
        }));
    }
    // Every record the steps reach from the current one to the end, the current included.
    std::vector<std::string> walk_forward() {
        std::vector<std::string> seen{current()};
        for (int i = 0; i < 20; ++i) {
            int end = 0;
            run([&] { end = next_record_step(); });
            if (end) break;
            seen.push_back(current());
        }
        return seen;
    }
};

TEST_F(Browse, StepsFollowTheLastNameIndexAndBeepOnceAtEachEnd) {
    EXPECT_EQ(current(), "Adams");
    EXPECT_EQ(walk_forward(),
              (std::vector<std::string>{"Adams", "Baker", "Clark", "Davis", "Evans", "de Vries"}));
    EXPECT_EQ(host.tones_at(100), 1);
    EXPECT_EQ(current(), "de Vries");
    EXPECT_EQ(text_at(8, 27, 15), padded("de Vries", 15));

    // Back to the first contact; a step before it reaches the header record, which is
    // stepped over: the first contact stays, after one low beep, with no message.
    host.clear_tones();
    for (int i = 0; i < 5; ++i) run([] { previous_record_step(); });
    EXPECT_EQ(current(), "Adams");
    int start = 0;
    ASSERT_TRUE(run([&] { start = previous_record_step(); }));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(current(), "Adams");
    EXPECT_EQ(host.tones_at(100), 1);
    EXPECT_EQ(host.tones_at(500), 0);
    run([] { next_record_step(); });
    EXPECT_EQ(current(), "Baker");
}

TEST_F(Browse, PgDnMovesToTheEndAndBeepsOnce) {
    run([] { next_record_step(); });
    run([] { next_record_step(); });  // Clark: three records follow
    menu_with([](ScriptedHost& h) { h.extended(key::kScanPgDn); });
    EXPECT_EQ(current(), "de Vries");
    EXPECT_EQ(host.tones_at(100), 1);
    EXPECT_EQ(text_at(8, 27, 15), padded("de Vries", 15));

    host.clear_tones();
    menu_with([](ScriptedHost& h) { h.extended(key::kScanPgUp); });
    EXPECT_EQ(current(), "Adams");  // five back, then the start
    EXPECT_EQ(host.tones_at(100), 1);

    host.clear_tones();
    menu_with([](ScriptedHost& h) {
        h.extended(key::kScanDown).extended(key::kScanDown).extended(key::kScanUp);
    });
    EXPECT_EQ(current(), "Baker");
    EXPECT_EQ(host.tones_at(100), 0);
}

TEST_F(Browse, StepsInRawModeDoNothing) {
    app().raw_mode = 1;
    int result = -1;
    ASSERT_TRUE(run([&] { result = next_record_step(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(current(), "Adams");
    EXPECT_TRUE(host.tones().empty());
}

TEST_F(Browse, SearchLandsAtOrAfterTheTypedValue) {
    struct Case {
        const char* menu_letter;
        const char* typed;
        const char* found;
        const char* index_name;
    };
    const Case cases[] = {
        {"L", "C", "Clark", "Last Name"},
        {"L", "Cz", "Davis", "Last Name"},      // the first key after it
        {"L", "zzz", "de Vries", "Last Name"},  // beyond the last key: the last record
        {"L", "b", "de Vries", "Last Name"},    // lower case comes after every capital
        {"L", "a", "de Vries", "Last Name"},
        {"K", "B", "Baker", "Key      "},
        {"C", "D", "de Vries", "Company  "},  // Davis has no Company: never reached
        {"C", "zz", "Evans", "Company  "},    // the last record of the Company index
        {"Z", "3", "Evans", "Zip Code "},
        {"Z", "999", "de Vries", "Zip Code "},  // the Canadian code sorts after digits
    };
    for (const Case& c : cases) {
        host.type(c.menu_letter).type(c.typed).enter();
        ASSERT_TRUE(run([] { search_menu(); })) << c.typed;
        EXPECT_EQ(current(), c.found) << c.menu_letter << " " << c.typed;
        EXPECT_EQ(text_at(2, 16, 9), c.index_name) << c.typed;
        EXPECT_EQ(host.tones_at(100) + host.tones_at(500), 0) << c.typed;
    }
}

TEST_F(Browse, TheCompanyIndexLeavesOutRecordsWithoutACompany) {
    run([] {
        for (int i = 0; i < 3; ++i) next_record_step();
    });
    ASSERT_EQ(current(), "Davis");
    // Switching to the Company index on Davis makes the first record of that index current.
    host.type("C").type("A").enter();
    ASSERT_TRUE(run([] { search_menu(); }));
    EXPECT_EQ(app().active_index, 2);
    EXPECT_EQ(current(), "Adams");
    EXPECT_EQ(walk_forward(),
              (std::vector<std::string>{"Adams", "Baker", "Clark", "de Vries", "Evans"}));
    EXPECT_EQ(attr_at(9, 27), make_attribute(4, 7));  // Company is now the red field
}

TEST_F(Browse, EscAtTheSearchPromptPutsTheOldIndexBack) {
    run([] {
        for (int i = 0; i < 3; ++i) next_record_step();
    });
    ASSERT_EQ(current(), "Davis");
    host.type("Z").escape();
    ASSERT_TRUE(run([] { search_menu(); }));
    EXPECT_EQ(app().active_index, 0);
    EXPECT_EQ(text_at(2, 16, 9), "Last Name");
    EXPECT_EQ(current(), "Davis");
    EXPECT_EQ(text_at(8, 27, 15), padded("Davis", 15));
    EXPECT_EQ(attr_at(8, 27), make_attribute(4, 7));
    // The file's position is on Davis again: the next step goes on from there.
    run([] { next_record_step(); });
    EXPECT_EQ(current(), "Evans");

    // Esc in the SEARCH menu itself changes nothing.
    host.escape();
    ASSERT_TRUE(run([] { search_menu(); }));
    EXPECT_EQ(current(), "Evans");
    EXPECT_EQ(app().active_index, 0);
}

TEST_F(Browse, RepositionFindsTheWorkingRecordUnderEachIndex) {
    run([] { next_record_step(); });  // Baker
    for (int index : {1, 2, 3, 0}) {
        EXPECT_EQ(reposition(index), index);
        EXPECT_EQ(app().last_status, 0) << index;
        EXPECT_EQ(current(), "Baker") << index;
    }
    // A record with an empty Key lands on the first record of the Key index; under the Last
    // Name index an empty Last lands past the header record on the first contact.
    field_set(app().working_record, kKey, "");
    reposition(1);
    EXPECT_EQ(current(), "Adams");
    std::memset(app().working_record, 0, kRecordLength);
    reposition(0);
    EXPECT_EQ(current(), "Adams");
    EXPECT_FALSE(is_header_record(app().working_record));
}

TEST_F(Browse, AListHoldingOnlyItsHeaderShowsNoContact) {
    make_list("EMPTY", "Only a comment", {});
    load_list("EMPTY", 0);
    host.enter();  // dismisses END OF FILE
    int end = 0;
    ASSERT_TRUE(run([&] { end = next_record_step(); }));
    EXPECT_EQ(end, 1);
    EXPECT_EQ(host.tones_at(100), 1);
    EXPECT_EQ(text_at(16, 27, 40), std::string(40, ' '));  // the comment is not a contact
    EXPECT_EQ(text_at(17, 27, 6), std::string(6, ' '));
}

}  // namespace
