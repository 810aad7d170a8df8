// The light-bar menu: geometry, choosing, browsing and help hooks, save-under, out of memory.
#include "tui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/toolkit_fixture.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr const char* kMainItems[] = {"Files ",  "Add ",    "Edit ",      "Remove ", "Print ",
                                      "Search ", "Design ", "Utilities ", "Memos "};
constexpr int kMainCount = 9;
constexpr uint8_t kItemAttribute = 0x30;  // black on cyan
constexpr uint8_t kBarAttribute = 0x1F;   // bright white on blue

// What the hooks saw. F1 also takes a copy of the screen, so a test sees the menu as it waits.
struct HookLog {
    int help_calls = 0;
    const HelpTopic* help_topic = nullptr;
    std::vector<std::string> screens;
    int test_labels = 0;
    int next_steps = 0;
    int previous_steps = 0;
    int records_after = 100;   // next-record steps possible before the end
    int records_before = 100;  // previous-record steps possible before the start
};
HookLog hook_log;

std::string current_screen() {
    const uint8_t* p = machine::memory_view(machine::kColourVideo, 4000);
    return std::string(reinterpret_cast<const char*>(p), 4000);
}

const HelpTopic* const kTopic = reinterpret_cast<const HelpTopic*>(&hook_log);

class MenuTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        hook_log = HookLog{};
        menu_hooks().help = [](const HelpTopic* topic) {
            ++hook_log.help_calls;
            hook_log.help_topic = topic;
            hook_log.screens.push_back(current_screen());
        };
        menu_hooks().test_label = [] { ++hook_log.test_labels; };
        menu_hooks().next_record = [] {
            if (hook_log.records_after == 0) return 1;
            --hook_log.records_after;
            ++hook_log.next_steps;
            return 0;
        };
        menu_hooks().previous_record = [] {
            if (hook_log.records_before == 0) return 1;
            --hook_log.records_before;
            ++hook_log.previous_steps;
            return 0;
        };
    }

    int menu(const char* const* items, int count, const char* title, int style = 0) {
        int result = -2;
        const bool returned = run([&] {
            result = menu_bar(22, 2, items, count, 0, 3, style, 0, 3, 15, 1, title, kTopic);
        });
        EXPECT_TRUE(returned) << "the menu was still waiting when the keys ran out";
        return result;
    }
    int main_menu(const char* title = " MAIN MENU ") { return menu(kMainItems, kMainCount, title); }

    // The main-menu item lit by the bar on a screen copy, -1 when none.
    static int lit_item(const std::string& screen) {
        int column = 4;
        int lit = -1;
        for (int i = 0; i < kMainCount; ++i) {
            if (static_cast<uint8_t>(screen[(23 * 80 + column) * 2 + 1]) == kBarAttribute) {
                if (lit >= 0) return -2;  // two items lit
                lit = i;
            }
            column += static_cast<int>(std::string(kMainItems[i]).size()) + 1;
        }
        return lit;
    }
    int beeps() const { return host.tones_at(500); }
};

TEST_F(MenuTest, MainMenuGeometry) {
    fill_pattern();
    const std::string before = screen_bytes();
    host.extended(key::kScanF1).escape();
    EXPECT_EQ(main_menu(), -1);
    ASSERT_EQ(hook_log.screens.size(), 1u);
    EXPECT_EQ(hook_log.help_topic, kTopic);
    const std::string& seen = hook_log.screens[0];
    auto ch = [&](int row, int column) {
        return static_cast<uint8_t>(seen[(row * 80 + column) * 2]);
    };
    auto at = [&](int row, int column) {
        return static_cast<uint8_t>(seen[(row * 80 + column) * 2 + 1]);
    };

    // The box: row 22, column 2 to row 24, column 71.
    EXPECT_EQ(ch(22, 2), 0xDA);
    EXPECT_EQ(ch(22, 71), 0xBF);
    EXPECT_EQ(ch(24, 2), 0xC0);
    EXPECT_EQ(ch(24, 71), 0xD9);
    EXPECT_EQ(ch(23, 2), 0xB3);
    EXPECT_EQ(ch(23, 71), 0xB3);
    EXPECT_EQ(ch(23, 72), static_cast<uint8_t>(before[(23 * 80 + 72) * 2]));
    EXPECT_EQ(ch(22, 1), static_cast<uint8_t>(before[(22 * 80 + 1) * 2]));
    // Items from column 4, one blank column after each item's own trailing blank.
    EXPECT_EQ(characters_of(seen, 23).substr(3, 68),
              " Files  Add  Edit  Remove  Print  Search  Design  Utilities  Memos  ");
    EXPECT_EQ(at(23, 3), kItemAttribute);
    EXPECT_EQ(at(23, 70), kItemAttribute);
    // The bar on "Files " (columns 4-9) only.
    for (int column = 4; column <= 9; ++column) EXPECT_EQ(at(23, column), kBarAttribute) << column;
    EXPECT_EQ(at(23, 10), kItemAttribute);
    EXPECT_EQ(lit_item(seen), 0);
    // The title on row 21 from the box's left column, in the item colours.
    EXPECT_EQ(characters_of(seen, 21).substr(2, 11), " MAIN MENU ");
    EXPECT_EQ(at(21, 2), kItemAttribute);
    EXPECT_EQ(ch(21, 13), static_cast<uint8_t>(before[(21 * 80 + 13) * 2]));

    // Everything covered comes back, the title row included.
    EXPECT_TRUE(screen_bytes() == before);
    EXPECT_EQ(blocks_leaked(), 0);
}

TEST_F(MenuTest, OtherBorderStyles) {
    constexpr const char* kItems[] = {"One ", "Two "};
    host.extended(key::kScanF1).escape().extended(key::kScanF1).escape();
    EXPECT_EQ(menu(kItems, 2, "", 1), -1);
    EXPECT_EQ(menu(kItems, 2, "", 7), -1);
    ASSERT_EQ(hook_log.screens.size(), 2u);
    // Double-line box: 3 rows, L + 3 = 13 columns.
    const std::string double_line = characters_of(hook_log.screens[0], 22).substr(2, 13);
    EXPECT_EQ(double_line, "\xC9" + std::string(11, '\xCD') + "\xBB");
    EXPECT_EQ(characters_of(hook_log.screens[0], 23).substr(2, 13), "\xBA One  Two  \xBA");
    // No box: the items on the given row from the given column, L - 1 = 9 columns.
    EXPECT_EQ(characters_of(hook_log.screens[1], 22).substr(1, 11), " One  Two  ");
    EXPECT_EQ(static_cast<uint8_t>(hook_log.screens[1][(22 * 80 + 2) * 2 + 1]), kBarAttribute);
    EXPECT_EQ(characters_of(hook_log.screens[1], 23), std::string(80, ' '));
}

TEST_F(MenuTest, FirstLetterChoosesAtOnce) {
    struct Case {
        std::string keys;
        int expect;
        int beeps;
    };
    const Case kCases[] = {
        {"u", 7, 0},   {"U", 7, 0},   {"m", 8, 0},
        {"f", 0, 0},   {"q\r", 0, 1},  // no item begins with Q: a beep, the menu keeps waiting
        {"1\r", 0, 1},
    };
    for (const Case& c : kCases) {
        host.clear_tones();
        host.type(c.keys);
        EXPECT_EQ(main_menu(), c.expect) << c.keys;
        EXPECT_EQ(beeps(), c.beeps) << c.keys;
        EXPECT_TRUE(host.script_empty()) << c.keys;
    }
}

TEST_F(MenuTest, DuplicateFirstLettersRefuseEveryLetter) {
    constexpr const char* kItems[] = {"Save ", "send ", "Quit "};
    host.type("sq").extended(key::kScanRight).enter();
    EXPECT_EQ(menu(kItems, 3, " FILE "), 1);
    EXPECT_EQ(beeps(), 2);
}

TEST_F(MenuTest, ArrowsWrapAndSpaceIsRight) {
    struct Case {
        std::vector<int> moves;  // scan codes; 0 = Space
        int expect;
    };
    const Case kCases[] = {
        {{key::kScanLeft}, 8},                   // first -> last
        {{key::kScanLeft, key::kScanRight}, 0},  // last -> first
        {{0, 0}, 2},
        {{key::kScanRight, key::kScanRight, key::kScanLeft}, 1},
    };
    for (const Case& c : kCases) {
        for (int move : c.moves) {
            if (move == 0) host.type(" ");
            else host.extended(move);
        }
        host.extended(key::kScanF1).enter();
        hook_log.screens.clear();
        EXPECT_EQ(main_menu(), c.expect);
        ASSERT_EQ(hook_log.screens.size(), 1u);
        EXPECT_EQ(lit_item(hook_log.screens[0]),
                  c.expect);  // the bar moved, the old item repainted
    }
}

TEST_F(MenuTest, OtherExtendedKeysBeep) {
    for (int scan :
         {key::kScanHome, key::kScanEnd, key::kScanIns, key::kScanDel, key::kScanF3, key::kScanF10})
        host.extended(scan);
    host.key(3, 0x2E);  // Ctrl+C
    host.extended(key::kScanRight).enter();
    EXPECT_EQ(main_menu(), 1);
    EXPECT_EQ(beeps(), 7);
}

TEST_F(MenuTest, BrowsingKeysStepThroughTheList) {
    hook_log.records_after = 3;
    host.extended(key::kScanRight)
        .extended(key::kScanDown)  // one step
        .extended(key::kScanPgDn)  // two more, then the end stops it
        .extended(key::kScanPgUp)  // ten back
        .extended(key::kScanUp)    // one more back
        .extended(key::kScanF2)
        .extended(key::kScanF1)
        .enter();
    EXPECT_EQ(main_menu(), 1);
    EXPECT_EQ(hook_log.next_steps, 3);
    EXPECT_EQ(hook_log.previous_steps, 11);
    EXPECT_EQ(hook_log.test_labels, 1);
    ASSERT_EQ(hook_log.screens.size(), 1u);
    EXPECT_EQ(lit_item(hook_log.screens[0]), 1);  // the same item lit throughout
    EXPECT_EQ(beeps(), 0);
}

TEST_F(MenuTest, HooksNotFilledDoNothing) {
    menu_hooks() = MenuHooks{};
    host.extended(key::kScanF1)
        .extended(key::kScanF2)
        .extended(key::kScanDown)
        .extended(key::kScanPgUp)
        .enter();
    EXPECT_EQ(main_menu(), 0);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(MenuTest, HelpWindowOverTheMenuLeavesItAsItWas) {
    // The second F1 opens a window over the menu and closes it, as the help display does; the
    // first and third take copies of the screen.
    menu_hooks().help = [](const HelpTopic*) {
        if (++hook_log.help_calls != 2) {
            hook_log.screens.push_back(current_screen());
            return;
        }
        Window* help = window_open({.top = 15,
                                    .left = 0,
                                    .rows = 8,
                                    .columns = 78,
                                    .text_foreground = 15,
                                    .text_background = 1,
                                    .border_style = 2,
                                    .border_foreground = 15,
                                    .border_background = 1,
                                    .top_title = {" HELP ", 15, 1}});
        window_puts(help, "OVERVIEW");
        window_close(help);
    };
    host.extended(key::kScanRight);
    for (int i = 0; i < 3; ++i) host.extended(key::kScanF1);
    host.enter();
    EXPECT_EQ(main_menu(), 1);
    ASSERT_EQ(hook_log.screens.size(), 2u);
    EXPECT_TRUE(hook_log.screens[0] == hook_log.screens[1]);
    EXPECT_EQ(lit_item(hook_log.screens[1]), 1);
}

TEST_F(MenuTest, WithoutATitleOnlyTheMenuAreaIsSaved) {
    fill_pattern();
    const std::string before = screen_bytes();
    host.extended(key::kScanF1).type("e");
    // The hook writes on row 21 while the menu waits: a menu without a title must not put the
    // row back, since it never saved it.
    menu_hooks().help = [](const HelpTopic*) {
        machine::poke_byte(machine::kColourVideo + (21 * 80 + 5) * 2, '!');
    };
    EXPECT_EQ(main_menu(""), 2);
    EXPECT_EQ(char_at(21, 5), '!');
    std::string expect = before;
    expect[(21 * 80 + 5) * 2] = '!';
    EXPECT_TRUE(screen_bytes() == expect);
}

TEST_F(MenuTest, OutOfMemoryReturnsWithoutDrawing) {
    fill_pattern();
    const std::string before = screen_bytes();
    host.enter();
    for (int failing : {1, 2}) {  // the work tables, then the save-under buffer
        heap_fail_after(failing);
        EXPECT_EQ(main_menu(), -1) << failing;
        EXPECT_TRUE(screen_bytes() == before);
        EXPECT_EQ(host.keys_left(), 1u);  // no key was read
        EXPECT_EQ(blocks_leaked(), 0);
    }
    heap_fail_after(0);
    EXPECT_EQ(main_menu(), 0);
}

}  // namespace
