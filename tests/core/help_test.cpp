// The help display: topic texts, the markup, the help window and the F1 commands.
#include "core/help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/help_texts.h"
#include "core/program_state.h"
#include "platform/machine/machine.h"
#include "support/machine_fixture.h"
#include "support/snapshot_host.h"
#include "tui/field_input.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

std::string screen_text(const std::string& screen, int row, int column, int length) {
    return SnapshotHost::text(screen, row, column, length);
}

// The characters a line shows: the markup removed.
std::string shown_text(const char* line) {
    // A marker is % or & followed by one digit, and the digit says how many of the following
    // characters it colours. Those characters are kept and the two marker characters dropped, so
    // "a%9PENROSTERb" gives "aPENROSTERb".
    std::string shown;
    for (const char* c = line; *c != '\0';) {
        if (*c == '%' || *c == '&') {
            // A marker with nothing after it ends the line: stepping two characters on from here
            // would pass the terminator.
            if (c[1] == '\0') break;
            int count = c[1] - '0';
            c += 2;
            // The terminator also ends the run, so a count larger than what is left of the line
            // does not read past it.
            for (; count > 0 && *c != '\0'; --count) shown.push_back(*c++);
        } else {
            shown.push_back(*c++);
        }
    }
    return shown;
}

// Gives a test a known screen, default colours, an empty window stack and a scripted keyboard. The
// state reset here is global to the program, so without it one test would see what another left.
class HelpTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        machine::machine_set_host(&snapshots);
        program_state_reset();
        colours_reset();
        window_stack_reset();
        video_state_reset();
        // The video state is all zero until this has run, so it has to come before fill_screen
        // writes its cells.
        video_refresh();
        heap_fail_after(0);
        fill_screen();
    }
    void TearDown() override {
        // Lifts a failure armed by heap_fail_after, so that a test which stops early does not pass
        // it on to the next.
        heap_fail_after(0);
        // A failed ASSERT returns before the test closes its window. The stack outlives the
        // fixture, so such a window is freed here, without drawing.
        window_stack_reset();
        MachineFixture::TearDown();
    }

    // Every cell distinct from its neighbours, so a cell left unrestored shows.
    void fill_screen() {
        // 25 rows of 80 cells, two bytes a cell: the character, then its attribute.
        uint8_t cells[4000];
        for (int i = 0; i < 2000; ++i) {
            // Letters repeat after 26 cells and attributes after 96, so neighbours differ along a
            // row and between rows: cell 0 is 'A' with 10h, and cell 80, just below it, is 'C'
            // with 60h.
            cells[2 * i] = static_cast<uint8_t>('A' + i % 26);
            cells[2 * i + 1] = static_cast<uint8_t>(0x10 + i % 0x60);
        }
        put_screen_cells(2000, 0, cells);
    }

    // Plays the keys a test scripts and keeps a copy of the screen for each key waited for, so the
    // size of screens also counts the waits.
    SnapshotHost snapshots;
};

struct TopicCase {
    const HelpTopic* topic;
    const char* title;
    // The window is two rows higher than this, for its borders: the longest topics, with 20 lines,
    // take rows 0-21.
    int lines;
};
const TopicCase kTopicCases[] = {
    {&kHelpEditingCommands, " EDITING COMMANDS ", 5},
    {&kHelpDefaultSettings, " DEFAULT SETTINGS ", 18},
    {&kHelpOverview, " OVERVIEW ", 10},
    {&kHelpFiles, " FILES ", 11},
    {&kHelpModify, " MODIFY ", 19},
    {&kHelpImportExport, " IMPORT / EXPORT ", 19},
    {&kHelpIndexes, " INDEXES ", 20},
    {&kHelpDesign, " DESIGN ", 19},
    {&kHelpPrinting, " PRINTING ", 17},
    {&kHelpUtilities, " UTILITIES ", 18},
    {&kHelpMemos, " MEMOS ", 20},
    {&kHelpSelectingMemos, " SELECTING MEMOS ", 14},
};

TEST(HelpTexts, TitlesLineCountsAndWidths) {
    for (const TopicCase& c : kTopicCases) {
        SCOPED_TRACE(c.title);
        EXPECT_STREQ(c.topic->title, c.title);
        // Must stop the test on a mismatch, because the loop below indexes lines by the expected
        // count.
        ASSERT_EQ(c.topic->line_count, c.lines);
        for (int i = 0; i < c.lines; ++i) {
            const char* line = c.topic->lines[i];
            ASSERT_NE(line, nullptr) << "line " << i + 1;
            EXPECT_GT(std::strlen(line), 0u) << "line " << i + 1;
            // The limit of 77 is the 78 columns inside the border less the first, which stays
            // blank. Markers take no room on the screen, so they are not counted.
            const size_t width = shown_text(line).size();
            if (c.topic == &kHelpImportExport && i == 9)
                EXPECT_EQ(width, 79u);  // the one line cut at the border
            else EXPECT_LE(width, 77u) << "line " << i + 1 << ": " << shown_text(line);
        }
    }
}

TEST(HelpTexts, MarkersAlwaysCarryADigitAndStayInsideTheirLine) {
    for (const TopicCase& c : kTopicCases) {
        for (int i = 0; i < c.topic->line_count; ++i) {
            const char* line = c.topic->lines[i];
            const size_t length = std::strlen(line);
            for (size_t k = 0; k < length;) {
                if (line[k] == '%' || line[k] == '&') {
                    ASSERT_LT(k + 1, length) << c.title << " line " << i + 1;
                    const int count = line[k + 1] - '0';
                    // Stops the test on anything but a digit, since the count moves k on below and
                    // a negative one could move it back.
                    ASSERT_TRUE(count >= 0 && count <= 9) << c.title << " line " << i + 1;
                    // Equality is allowed, as a run may end exactly with its line: "%3abc" has
                    // length 5, and 0 + 2 + 3 = 5.
                    EXPECT_LE(k + 2 + count, length) << c.title << " line " << i + 1;
                    k += 2 + static_cast<size_t>(count);
                } else {
                    ++k;
                }
            }
        }
    }
}

TEST_F(HelpTest, MarkupColoursAndHidesItsMarkers) {
    set_cursor(5, 10);
    help_line("a%9PENROSTERb&1\x19&0c%");
    // The literal is in two parts because a hex escape takes every hex digit that follows: "\x19c"
    // would be read as one character.
    EXPECT_EQ(text_at(5, 10, 13),
              "aPENROSTERb\x19"
              "c");
    EXPECT_EQ(attr_at(5, 10), 0x07);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(attr_at(5, 11 + i), 0x0F) << i;
    EXPECT_EQ(attr_at(5, 20), 0x07);
    EXPECT_EQ(attr_at(5, 21), 0x0B);  // the light-cyan arrow
    EXPECT_EQ(attr_at(5, 22), 0x07);  // "&0" highlights nothing
    // A marker at the very end writes nothing and reads nothing past the line.
    EXPECT_EQ(char_at(5, 23), static_cast<uint8_t>('A' + (5 * 80 + 23) % 26));
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 5);
    // The text began in column 10 and shows 13 characters, so the cursor stands at 10 + 13; the
    // seven marker characters did not move it.
    EXPECT_EQ(column, 23);
}

TEST_F(HelpTest, TopicWindowLayout) {
    ColourScheme& scheme = colours();
    scheme.box_borders = 14;
    scheme.field_names = 12;
    // With 0 the window is left open and returned, and the caller has to close it; with 1
    // help_show waits for a key, closes the window itself and returns null.
    Window* window = help_show(&kHelpOverview, 0);
    ASSERT_NE(window, nullptr);
    // Rows 0-11: double border around 10 lines of 78 columns.
    EXPECT_EQ(char_at(0, 0), 0xC9);
    EXPECT_EQ(char_at(0, 79), 0xBB);
    EXPECT_EQ(char_at(11, 0), 0xC8);
    EXPECT_EQ(char_at(11, 79), 0xBC);
    EXPECT_EQ(char_at(5, 0), 0xBA);
    EXPECT_EQ(attr_at(0, 0), 0x0E);
    // The title centred on the top border in the field-names colour.
    EXPECT_EQ(text_at(0, 35, 10), " OVERVIEW ");
    EXPECT_EQ(attr_at(0, 35), 0x0C);
    // Lines start at inside column 1; inside column 0 stays blank.
    EXPECT_EQ(text_at(1, 1, 9), " F1 gives");
    EXPECT_EQ(attr_at(1, 2), 0x0B);
    EXPECT_EQ(text_at(2, 1, 5), "     ");
    EXPECT_EQ(text_at(5, 2, 3), "Esc");
    EXPECT_EQ(text_at(5, 69, 10), "PENROSTER)");  // a 77-character line fills the interior
    // The line starts in screen column 2, so its 77 characters end in column 78. The nine
    // highlighted letters take columns 69-77, and the bracket in 78 is back in the normal colour.
    EXPECT_EQ(attr_at(5, 69), 0x0F);
    EXPECT_EQ(attr_at(5, 78), 0x07);
    EXPECT_EQ(attr_at(5, 50), 0x07);
    EXPECT_EQ(char_at(7, 8), 0x19);  // the down arrow
    // Row 12 is what was there before.
    EXPECT_EQ(char_at(12, 0), static_cast<uint8_t>('A' + (12 * 80) % 26));
    EXPECT_EQ(window_close(window), 0);
}

TEST_F(HelpTest, TopicHeights) {
    struct Case {
        const HelpTopic* topic;
        int bottom_row;
    };
    // The bottom border is on the row numbered one more than the line count: 20 lines give row 21,
    // 5 lines give row 6.
    const Case cases[] = {{&kHelpMemos, 21}, {&kHelpIndexes, 21}, {&kHelpEditingCommands, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic->title);
        const std::string before = screen_bytes();
        Window* window = help_show(c.topic, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(char_at(c.bottom_row, 0), 0xC8);
        EXPECT_EQ(char_at(c.bottom_row, 79), 0xBC);
        EXPECT_EQ(char_at(c.bottom_row - 1, 79), 0xBA);
        // A row is 160 bytes, so this compares everything below the bottom border: for bottom row
        // 21, from byte 3520 on, which is rows 22-24.
        EXPECT_EQ(screen_bytes().substr(static_cast<size_t>((c.bottom_row + 1) * 160)),
                  before.substr(static_cast<size_t>((c.bottom_row + 1) * 160)));
        window_close(window);
        EXPECT_EQ(screen_bytes(), before);
    }
}

TEST_F(HelpTest, LongLineIsCutAtTheBorder) {
    Window* window = help_show(&kHelpImportExport, 0);
    ASSERT_NE(window, nullptr);
    // The line shows 79 characters and columns 2-78 hold 77, so the last two are lost.
    EXPECT_EQ(text_at(10, 2, 77),
              "       all or part, of existing PENROSTER files, as well as importing/exporti");
    EXPECT_EQ(char_at(10, 79), 0xBA);
    EXPECT_EQ(char_at(11, 0), 0xBA);
    // The blank inside the next row's border shows that the cut characters did not wrap round.
    EXPECT_EQ(char_at(11, 1), ' ');
    window_close(window);
}

TEST_F(HelpTest, WaitingFormShowsTheTopicAndRestoresTheScreenExactly) {
    set_cursor(12, 34);
    const std::string before = screen_bytes();
    snapshots.type("x");
    // A value that is not null and is never dereferenced, so the null checked below must have come
    // from help_show.
    Window* result = reinterpret_cast<Window*>(1);
    ASSERT_TRUE(run([&] { result = help_show(&kHelpIndexes, 1); }));
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(snapshots.screens.size(), 1u);
    EXPECT_EQ(screen_text(snapshots.screens[0], 0, 35, 9), " INDEXES ");
    EXPECT_EQ(screen_text(snapshots.screens[0], 20, 2, 5), "that ");
    EXPECT_EQ(screen_bytes(), before);
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 34);
    EXPECT_EQ(window_top(), nullptr);
}

TEST_F(HelpTest, NoMemoryForTheWindowStillWaitsAndPutsTheCursorBack) {
    set_cursor(3, 7);
    const std::string before = screen_bytes();
    // window_open needs two blocks, the window and its saved background. If either is refused it
    // frees the other and returns null, before anything is drawn.
    heap_fail_after(1);
    snapshots.type("x");
    ASSERT_TRUE(run([&] { help_show(&kHelpOverview, 1); }));
    EXPECT_EQ(snapshots.screens.size(), 1u);
    // The key was taken although no window could be shown, so it is not left for whatever reads
    // the keyboard next.
    EXPECT_TRUE(snapshots.script_empty());
    EXPECT_EQ(screen_bytes(), before);
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 7);

    // The form that does not wait needs no scripted key; it reports the failure by returning null.
    heap_fail_after(1);
    EXPECT_EQ(help_show(&kHelpOverview, 0), nullptr);
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(HelpTest, HelpKeyChoosesTheTopicOfTheField) {
    struct Case {
        const HelpTopic* outer;  // the screen's topic
        const HelpTopic* inner;  // a screen inside it; null: a question keeping the screen's help
        const char* title;
    };
    const Case cases[] = {
        {&kHelpModify, nullptr, " MODIFY "},
        {&kHelpUtilities, nullptr, " UTILITIES "},
        {&kHelpModify, &kHelpUtilities, " UTILITIES "},
        {&kHelpMemos, nullptr, " MEMOS "},
        {&kHelpModify, &kHelpMemos, " MEMOS "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The topic holds for the lifetime of these objects, the inner one declared second so that
        // it lies within the outer. Both end with each pass, which is why no topic is left after
        // the loop.
        const ScreenKeys screen(c.outer);
        const ScreenKeys inside(c.inner);
        snapshots.screens.clear();
        snapshots.type("x");
        const std::string before = screen_bytes();
        int result = -1;
        ASSERT_TRUE(run([&] { result = help_key(key::kF1); }));
        EXPECT_EQ(result, 0);
        ASSERT_EQ(snapshots.screens.size(), 1u);
        const std::string title = c.title;
        // Halves are rounded down as in the window's own centring: the 11 characters of "
        // UTILITIES " start in column 34, the 8 of " MODIFY " in 36.
        const int column = (80 - static_cast<int>(title.size())) / 2;
        EXPECT_EQ(screen_text(snapshots.screens[0], 0, column, static_cast<int>(title.size())),
                  title);
        EXPECT_EQ(screen_bytes(), before);
    }
    // Outside every screen there is no topic: nothing is shown and no key is waited for.
    snapshots.screens.clear();
    const std::string before = screen_bytes();
    int result = -1;
    ASSERT_TRUE(run([&] { result = help_key(key::kF1); }));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(snapshots.screens.empty());
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(HelpTest, F1InAFieldShowsItsTopicAndTheFieldGoesOn) {
    help_install();
    struct Case {
        const HelpTopic* topic;
        const char* title;
    };
    const Case cases[] = {{&kHelpUtilities, " UTILITIES "}, {&kHelpModify, " MODIFY "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ScreenKeys screen(c.topic);
        snapshots.screens.clear();
        // F1 opens the help, x closes it without reaching the field, 7 replaces the 4 and Enter
        // ends the input.
        snapshots.extended(key::kScanF1).type("x").type("7").enter();
        set_cursor(15, 10);
        int value = 4;
        int ended_by = 0;
        ASSERT_TRUE(run([&] { ended_by = number_input(2, value, 1, 0, 0, 0); }));
        EXPECT_EQ(ended_by, key::kEnter);
        EXPECT_EQ(value, 7);
        ASSERT_EQ(snapshots.screens.size(), 4u);  // field, help, field, field
        const std::string title = c.title;
        EXPECT_EQ(screen_text(snapshots.screens[1], 0, (80 - static_cast<int>(title.size())) / 2,
                              static_cast<int>(title.size())),
                  title);
        // The field waiting again after the help looks just as it did before F1, cell for cell.
        EXPECT_EQ(snapshots.screens[2], snapshots.screens[0]);
    }
}

TEST_F(HelpTest, F1InAMenuShowsItsTopicAndLeavesTheMenuAsItWas) {
    screen_keys_reset();
    // Hooks are cleared first, so that what is checked below comes from this help_install and not
    // from an earlier test's.
    menu_hooks() = MenuHooks{};
    help_install();
    EXPECT_EQ(field_help_command(), &help_key);

    const char* const items[] = {"Add", "Edit", "Quit"};
    snapshots.extended(key::kScanF1).type("x").escape();
    int choice = 0;
    ASSERT_TRUE(run([&] {
        // The menu is handed its topic as the last argument, so no ScreenKeys object is needed
        // around it.
        choice = menu_bar(21, 0, items, 3, 0, 3, 0, 7, 0, 15, 0, nullptr, &kHelpOverview);
    }));
    EXPECT_EQ(choice, -1);
    ASSERT_EQ(snapshots.screens.size(), 3u);  // menu, help over it, menu again
    EXPECT_EQ(screen_text(snapshots.screens[1], 0, 35, 10), " OVERVIEW ");
    EXPECT_EQ(snapshots.screens[2], snapshots.screens[0]);
}

}  // namespace
