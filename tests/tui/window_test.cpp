// The window stack: opening, printing, closing in any order, running out of memory.
#include "tui/window.h"

#include <gtest/gtest.h>

#include <string>

#include "tui/heap.h"
#include "tui/screen.h"
#include "tui/toolkit_fixture.h"
#include "tui/video.h"

namespace {

class WindowTest : public ToolkitFixture {
protected:
    // Rows and columns give the interior; a border adds one cell on each side. With border 1, a
    // window at 2,5 of 10 by 40 covers rows 2-13 and columns 5-46. Text gets attribute 0x4F and
    // the border 0x4E.
    Window* open_plain(int top, int left, int rows, int columns, int border = 1,
                       const char* title = "") {
        return window_open({.top = top,
                            .left = left,
                            .rows = rows,
                            .columns = columns,
                            .text_foreground = 15,
                            .text_background = 4,
                            .border_style = border,
                            .border_foreground = 14,
                            .border_background = 4,
                            .top_title = {title, 15, 4}});
    }
};

TEST_F(WindowTest, ThreeWindowsClosedNewestFirstRestoreTheScreen) {
    fill_pattern();
    set_cursor(17, 33);
    const std::string before = screen_bytes();

    // The three windows overlap, so each later one saves cells that belong to an earlier one.
    // Closing in reverse order puts these layers back one at a time.
    Window* a = open_plain(2, 5, 10, 40);
    Window* b = open_plain(6, 20, 8, 30, 2);
    Window* c = open_plain(9, 30, 3, 45, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(window_top(), c);
    EXPECT_EQ(cursor_row(), 17);  // opening leaves the cursor where it was
    EXPECT_EQ(cursor_column(), 33);
    window_puts(c, "top");

    EXPECT_EQ(window_close(c), 0);
    EXPECT_EQ(window_close(b), 0);
    EXPECT_EQ(window_close(a), 0);
    EXPECT_EQ(window_top(), nullptr);
    EXPECT_TRUE(screen_bytes() == before);
    EXPECT_EQ(cursor_row(), 17);
    EXPECT_EQ(cursor_column(), 33);
    // Both the window records and their saved backgrounds must have gone back to the heap.
    EXPECT_EQ(blocks_leaked(), 0);
}

TEST_F(WindowTest, ClosingTheMiddleWindowKeepsTheOthers) {
    fill_pattern();
    const std::string before = screen_bytes();

    Window* a = open_plain(2, 5, 10, 40);
    window_puts(a, "bottom window");
    Window* b = open_plain(6, 20, 8, 30);
    window_puts(b, "middle window");
    Window* c = open_plain(9, 30, 3, 45);
    window_puts(c, "top window");
    // Taken with all three open, as the reference for the cells of c, which must not change when b
    // goes.
    const std::string with_all = screen_bytes();

    // Expected: a and c as they are, b's own cells showing what b covered.
    ASSERT_EQ(window_close(b), 0);
    // Taking b out of the middle has to join its two neighbours in both directions.
    EXPECT_EQ(window_top(), c);
    EXPECT_EQ(c->older, a);
    EXPECT_EQ(a->newer, c);
    // c is still on top and unchanged.
    for (int row = 9; row <= 13; ++row)
        EXPECT_EQ(text_at(row, 30, 47), characters_of(with_all, row).substr(30, 47)) << row;
    // a shows again where b was and c does not cover: "bottom window" and a's border.
    EXPECT_EQ(text_at(3, 6, 13), "bottom window");
    // With their borders, a covers rows 2-13 and columns 5-46, b rows 6-15 and columns 20-51, and
    // c rows 9-13 and columns 30-76. The cells checked here are chosen from these ranges.
    EXPECT_EQ(char_at(7, 5), 0xB3);   // a's left border, never covered
    EXPECT_EQ(char_at(8, 20), ' ');   // a's interior where b's left border was
    EXPECT_EQ(char_at(13, 5), 0xC0);  // a's bottom-left corner
    // Row 14 lies below both a and c, which end at row 13, so the fill pattern must show here.
    EXPECT_EQ(char_at(14, 25), characters_of(before, 14)[25]);  // b's bottom row: background

    ASSERT_EQ(window_close(c), 0);
    ASSERT_EQ(window_close(a), 0);
    // When c was opened, the cells beneath it still included b. If closing c put those back as
    // they were then, pieces of the closed b would reappear and this comparison would fail.
    EXPECT_TRUE(screen_bytes() == before);
    EXPECT_EQ(blocks_leaked(), 0);
}

TEST_F(WindowTest, ClosingTheFirstWindowUnderOthers) {
    fill_pattern();
    const std::string before = screen_bytes();
    Window* a = open_plain(2, 5, 10, 40);
    Window* b = open_plain(6, 20, 8, 30);
    // Here the oldest window goes first, while b was opened over part of it. Closing b later must
    // bring back the pattern, not the cells of a that it once covered.
    ASSERT_EQ(window_close(a), 0);
    EXPECT_EQ(b->older, nullptr);
    EXPECT_EQ(window_top(), b);
    EXPECT_EQ(char_at(6, 20), 0xDA);
    // This cell was the first interior cell of a and lies outside b, so it shows the pattern at
    // once.
    EXPECT_EQ(char_at(3, 6), characters_of(before, 3)[6]);
    ASSERT_EQ(window_close(b), 0);
    EXPECT_TRUE(screen_bytes() == before);
}

TEST_F(WindowTest, ErrorBoxGeometry) {
    fill_pattern();
    Window* w = window_open({.top = 10,
                             .left = 15,
                             .rows = 1,
                             .columns = 50,
                             .text_foreground = 15,
                             .text_background = 4,
                             .border_style = 1,
                             .border_foreground = 14,
                             .border_background = 4,
                             .top_title = {" ERROR ", 15, 4}});
    ASSERT_NE(w, nullptr);
    // Rows 10-12, columns 15-66; the interior is row 11, columns 16-65.
    EXPECT_EQ(char_at(10, 15), 0xDA);
    EXPECT_EQ(char_at(12, 66), 0xD9);
    EXPECT_EQ(char_at(11, 66), 0xB3);
    EXPECT_NE(char_at(11, 67), ' ');  // outside: the pattern
    EXPECT_EQ(text_at(11, 16, 50), std::string(50, ' '));
    EXPECT_EQ(attr_at(11, 16), 0x4F);
    EXPECT_EQ(attr_at(10, 15), 0x4E);
    // The title starts at 15 + (52 - 7) / 2 = 37.
    EXPECT_EQ(text_at(10, 37, 7), " ERROR ");
    // The title fills columns 37-43, and the cells on either side must still be border line.
    EXPECT_EQ(char_at(10, 36), 0xC4);
    EXPECT_EQ(char_at(10, 44), 0xC4);

    // A 60-character text at interior column 0 writes 50 characters; the border stays.
    set_cursor(0, 0);
    // The screen cursor was just moved to the corner, yet the text must start at the window's own
    // cursor, which is interior row 0, column 0 in a new window.
    ASSERT_EQ(window_puts(w, std::string(60, 'x').c_str()), 0);
    EXPECT_EQ(text_at(11, 16, 50), std::string(50, 'x'));
    EXPECT_EQ(char_at(11, 66), 0xB3);
    // The excess characters are dropped, not wrapped: the bottom border under the text is intact.
    EXPECT_EQ(char_at(12, 16), 0xC4);
    EXPECT_EQ(video_state().cursor, 0);  // the screen cursor is put back
    // Later text continues from the window's own cursor (here: past the edge, so nothing).
    ASSERT_EQ(window_puts(w, "more"), 0);
    EXPECT_EQ(char_at(11, 66), 0xB3);

    // window_goto to row 1 of a one-row bordered window is refused.
    EXPECT_EQ(window_goto(1, 0), -1);
    // Column 50 is the first one past the interior. Column 49 is accepted and maps to screen
    // column 15 + 1 + 49 = 65.
    EXPECT_EQ(window_goto(0, 50), -1);
    EXPECT_EQ(window_goto(0, 49), 0);
    EXPECT_EQ(cursor_row(), 11);
    EXPECT_EQ(cursor_column(), 65);
}

TEST_F(WindowTest, TitlesAreCentredAndCut) {
    Window* w = window_open({.top = 3,
                             .left = 10,
                             .rows = 2,
                             .columns = 8,
                             .text_foreground = 7,
                             .text_background = 0,
                             .border_style = 2,
                             .border_foreground = 7,
                             .border_background = 0,
                             .top_title = {" A LONG TITLE ", 14, 1},
                             .bottom_title = {"end", 15, 0}});
    ASSERT_NE(w, nullptr);
    // The top title is cut to the window's 10 columns; the bottom one centred: 10 + (10-3)/2.
    EXPECT_EQ(text_at(3, 10, 10), " A LONG TI");
    EXPECT_EQ(char_at(3, 20), ' ');  // nothing beyond the window
    EXPECT_EQ(text_at(6, 13, 3), "end");
    EXPECT_EQ(char_at(6, 12), 0xCD);
    // A title carries its own colours: 15 on 0 gives 0x0F, where the border around it has
    // foreground 7.
    EXPECT_EQ(attr_at(6, 13), 0x0F);
}

TEST_F(WindowTest, GotoLimits) {
    EXPECT_EQ(window_goto(0, 0), -1);  // no window open
    struct Case {
        int border, row, column, expect;
    };
    // With a border the limits are the interior itself. Without one, the row and the column just
    // past it are accepted too, but nothing beyond them.
    constexpr Case kCases[] = {
        {1, 2, 9, 0},   {1, 3, 0, -1},  {1, 0, 10, -1}, {1, -1, 0, -1},
        {1, 0, -1, -1}, {0, 3, 10, 0},  // borderless: the row below and the column past the interior
        {0, 4, 0, -1},  {0, 0, 11, -1},
    };
    for (const Case& c : kCases) {
        Window* w = open_plain(5, 5, 3, 10, c.border);
        // A known cursor position lets the refused cases prove that the cursor was not moved.
        set_cursor(0, 0);
        EXPECT_EQ(window_goto(c.row, c.column), c.expect)
            << "border " << c.border << " at " << c.row << "," << c.column;
        if (c.expect == 0) {
            // The border value doubles as the offset of the interior, since the cases use only 0
            // and 1. Row 2, column 9 with a border and row 3, column 10 without one both land on
            // screen row 8, column 15.
            EXPECT_EQ(cursor_row(), 5 + c.border + c.row);
            EXPECT_EQ(cursor_column(), 5 + c.border + c.column);
        } else {
            EXPECT_EQ(video_state().cursor, 0);
        }
        // window_goto() takes no window argument, so the window of the previous case must be gone
        // before the next one opens.
        window_close(w);
    }
}

TEST_F(WindowTest, BorderlessWindowScrollsAtTheRowBelow) {
    fill_pattern();
    // The window covers rows 0-23 only. This row is kept to show that the scroll stays inside the
    // window.
    const std::string row_24 = row_text(24);
    Window* w = open_plain(0, 0, 24, 80, 0);
    ASSERT_NE(w, nullptr);
    window_goto(0, 0);
    window_puts(w, "first line");
    window_goto(23, 0);
    window_puts(w, "last line");
    // Row 24 is just past the interior and is accepted because there is no border. The move itself
    // is allowed; printing from there scrolls the window up one row and puts the text on row 23.
    ASSERT_EQ(window_goto(24, 0), 0);
    ASSERT_EQ(window_puts(w, "new"), 0);
    EXPECT_EQ(text_at(0, 0, 10), std::string(10, ' '));  // the first line scrolled away
    EXPECT_EQ(text_at(22, 0, 9), "last line");
    EXPECT_EQ(text_at(23, 0, 4), "new ");
    EXPECT_EQ(w->cursor_row, 23);
    EXPECT_EQ(w->cursor_column, 3);
    EXPECT_EQ(row_text(24), row_24);  // below the window: untouched
}

TEST_F(WindowTest, PrintingInTheLastScreenCellDoesNotScroll) {
    Window* w = open_plain(24, 70, 1, 10, 0);
    window_goto(0, 0);
    // The tenth digit goes into row 24, column 79, the last cell of the screen. If the cursor step
    // after it scrolled, the digits would move up to row 23, where a blank is expected.
    window_puts(w, "0123456789");
    EXPECT_EQ(text_at(24, 70, 10), "0123456789");
    EXPECT_EQ(char_at(23, 70), ' ');
}

TEST_F(WindowTest, OnlyTheTopWindowIsPrintedInto) {
    Window* a = open_plain(2, 2, 5, 20);
    Window* b = open_plain(10, 10, 5, 20);
    const std::string before = screen_bytes();
    // The two windows do not overlap, so the refusal depends on the place in the stack and not on
    // whether a is covered.
    EXPECT_EQ(window_puts(a, "hidden"), -1);
    EXPECT_EQ(window_printf(a, "%d", 5), -1);
    EXPECT_EQ(window_scroll(a, 1, 0), -1);
    EXPECT_EQ(window_puts(nullptr, "x"), -1);
    EXPECT_TRUE(screen_bytes() == before);
    EXPECT_EQ(window_printf(b, "%s=%03d", "n", 7), 0);
    EXPECT_EQ(text_at(11, 11, 6), "n=007 ");
    EXPECT_EQ(window_close(nullptr), -1);
    // This record was never opened, so it is not in the stack and closing it must be refused.
    Window stranger{};
    EXPECT_EQ(window_close(&stranger), -1);
}

TEST_F(WindowTest, SwapShowsAndHidesTheWindow) {
    fill_pattern();
    const std::string before = screen_bytes();
    Window* w = open_plain(4, 4, 2, 10);
    window_puts(w, "shown");
    const std::string shown = screen_bytes();
    // One call serves both directions: it exchanges the window's cells with the saved ones, so the
    // first call hides the window and the second shows it again with its text.
    ASSERT_EQ(window_swap(w), 0);
    EXPECT_TRUE(screen_bytes() == before);
    ASSERT_EQ(window_swap(w), 0);
    EXPECT_TRUE(screen_bytes() == shown);
}

TEST_F(WindowTest, OutOfMemoryWhenOpening) {
    fill_pattern();
    set_cursor(3, 4);
    const std::string before = screen_bytes();
    for (int failing : {1, 2}) {  // the record, then the saved background
        // When the second request fails, the record has already been obtained. The leak check
        // below shows that it is given back.
        heap_fail_after(failing);
        EXPECT_EQ(open_plain(5, 5, 3, 10), nullptr) << failing;
        EXPECT_EQ(window_top(), nullptr);
        EXPECT_TRUE(screen_bytes() == before);
        EXPECT_EQ(video_state().cursor, 0x0304);
        EXPECT_EQ(blocks_leaked(), 0);
    }
    // With no failure armed, the null result that follows can only come from the negative row
    // count.
    heap_fail_after(0);
    EXPECT_EQ(window_open({.top = 0,
                           .left = 0,
                           .rows = -1,
                           .columns = 5,
                           .text_foreground = 7,
                           .text_background = 0,
                           .border_foreground = 7,
                           .border_background = 0,
                           .top_title = {"", 7, 0},
                           .bottom_title = {"", 7, 0}}),
              nullptr);
}

TEST_F(WindowTest, OutOfMemoryWhenClosingLeavesEverythingOpen) {
    fill_pattern();
    Window* a = open_plain(2, 5, 10, 40);
    Window* b = open_plain(6, 20, 8, 30);
    Window* c = open_plain(9, 30, 3, 45);
    const std::string with_all = screen_bytes();
    // Closing needs memory for the top window as well as for a covered one. In both cases the
    // failure must be noticed before the screen or the stack changes.
    for (Window* w : {c, b}) {
        // The failure is armed again for each call, so that each one meets it on its first
        // request.
        heap_fail_after(1);
        EXPECT_EQ(window_close(w), -1);
        EXPECT_TRUE(screen_bytes() == with_all);
        EXPECT_EQ(window_top(), c);
    }
    heap_fail_after(1);
    EXPECT_EQ(window_swap(a), -1);
    heap_fail_after(1);
    EXPECT_EQ(window_printf(c, "x"), -1);
    EXPECT_TRUE(screen_bytes() == with_all);
    // Once memory is available the same windows close normally, in mixed order, which shows that
    // the failed calls left the stack usable.
    heap_fail_after(0);
    EXPECT_EQ(window_close(b), 0);
    EXPECT_EQ(window_close(c), 0);
    EXPECT_EQ(window_close(a), 0);
}

}  // namespace
