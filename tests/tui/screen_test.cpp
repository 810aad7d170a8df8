// Screen services and keyboard services.
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/bda.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "tui/toolkit_fixture.h"
#include "tui/video.h"

namespace {

using ScreenTest = ToolkitFixture;

// The adapter is chosen in the constructor because gtest runs that before SetUp, so the machine is
// already monochrome when the base fixture prepares the test.
class MonochromeScreenTest : public ToolkitFixture {
protected:
    MonochromeScreenTest() { adapter_ = machine::Adapter::Monochrome; }
};

TEST_F(ScreenTest, ScrollRegionRefusals) {
    struct Case {
        int lines, top, left, bottom, right;
        const char* why;
    };
    // Edges are inclusive and zero-based, so 79 and 24 are the last valid column and row. Lines
    // may equal the row count only as zero: rows 0 to 2 refuse 4 lines, and the single row 5
    // refuses 1.
    constexpr Case kRefused[] = {
        {0, 0, 81, 0, 81, "left beyond the column count"},
        {0, 0, 0, 0, 81, "right beyond the column count"},
        {4, 0, 0, 2, 10, "more lines than rows"},
        {-1, 0, 0, 2, 10, "negative lines"},
        {0, -1, 0, 2, 10, "negative top"},
        {0, 0, -1, 2, 10, "negative left"},
        {0, 0, 80, 2, 80, "left column 80"},
        {0, 0, 0, 25, 10, "bottom row 25"},
        {0, 3, 0, 2, 10, "bottom above top"},
        {0, 0, 10, 2, 9, "right left of left"},
        {1, 5, 0, 5, 10, "one row scrolled by a line"},
    };
    fill_pattern();
    const std::string before = screen_bytes();
    for (const Case& c : kRefused)
        EXPECT_EQ(scroll_region(c.lines, 7, 0, c.top, c.left, c.bottom, c.right, 0), -1) << c.why;
    // Compared once after all the cases: a refused call must leave both characters and attributes
    // alone, not just return -1.
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(ScreenTest, ScrollRegionClearsAndScrolls) {
    // The three scrolls below work on separate bands, row 5, rows 10 to 12 and rows 20 to 21, so
    // this one snapshot stays a valid reference for the rows checked later.
    fill_pattern();
    const std::string before = screen_bytes();
    // Zero lines on a one-row region clears it.
    ASSERT_EQ(scroll_region(0, 15, 1, 5, 10, 5, 19, 0), 0);
    EXPECT_EQ(text_at(5, 10, 10), std::string(10, ' '));
    // The attribute byte is background times 16 plus foreground: 1 * 16 + 15 = 0x1F.
    EXPECT_EQ(attr_at(5, 10), 0x1F);
    EXPECT_EQ(attr_at(5, 19), 0x1F);
    // Columns 9 and 20 lie just outside the region and must keep their pattern.
    EXPECT_EQ(char_at(5, 9), static_cast<uint8_t>(before[(5 * 80 + 9) * 2]));
    EXPECT_EQ(char_at(5, 20), static_cast<uint8_t>(before[(5 * 80 + 20) * 2]));

    // Up one line: row 11 moves to row 10, row 12 is blank in the fill colours.
    ASSERT_EQ(scroll_region(1, 16 + 4, 2, 10, 0, 12, 79, 0), 0);
    EXPECT_EQ(row_text(10), characters_of(before, 11));
    EXPECT_EQ(row_text(11), characters_of(before, 12));
    EXPECT_EQ(row_text(12), std::string(80, ' '));
    // Foreground 20 is 16 + 4. The 16 moves to the blink bit, 0x80, and the rest gives 2 * 16 + 4
    // = 0x24, together 0xA4.
    EXPECT_EQ(attr_at(12, 0), 0xA4);  // blinking red on green
    EXPECT_EQ(row_text(13), characters_of(before, 13));

    // Down (any nonzero direction).
    ASSERT_EQ(scroll_region(1, 7, 0, 20, 0, 21, 79, 5), 0);
    // Scrolling down brings the blank line in at the top of the region, here row 20.
    EXPECT_EQ(text_at(20, 0, 80), std::string(80, ' '));
}

TEST_F(ScreenTest, SaveAndRestoreRegion) {
    fill_pattern();
    const std::string before = screen_bytes();
    struct Case {
        int top, left, bottom, right;
    };
    // An inner rectangle, the whole screen, a full-width strip and the single last cell, so that
    // row stepping and both screen limits are covered.
    constexpr Case kCases[] = {{3, 5, 7, 20}, {0, 0, 24, 79}, {10, 0, 12, 79}, {24, 79, 24, 79}};
    for (const Case& c : kCases) {
        // Both edges belong to the rectangle, hence the + 1: {3, 5, 7, 20} is 16 columns by 5
        // rows, and at two bytes a cell needs 160 bytes.
        const int width = c.right - c.left + 1, height = c.bottom - c.top + 1;
        std::vector<uint8_t> saved(static_cast<size_t>(width * height * 2));
        ASSERT_EQ(save_region(c.top, c.left, c.bottom, c.right, saved.data()), 0);
        // The buffer holds the rectangle row after row, as in video memory.
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(
                std::string(saved.begin() + row * width * 2, saved.begin() + (row + 1) * width * 2),
                before.substr(((c.top + row) * 80 + c.left) * 2, width * 2))
                << c.top << "," << c.left << " row " << row;
        // The screen is wiped between save and restore, so matching cells can only have come from
        // the buffer.
        paint_screen(7, 0);
        // Only the rectangle comes back; the rest stays blank.
        ASSERT_EQ(restore_region(c.top, c.left, c.bottom, c.right, saved.data()), 0);
        for (int row = c.top; row <= c.bottom; ++row)
            EXPECT_EQ(screen_bytes().substr((row * 80 + c.left) * 2, width * 2),
                      before.substr((row * 80 + c.left) * 2, width * 2));
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                const bool inside =
                    row >= c.top && row <= c.bottom && column >= c.left && column <= c.right;
                if (!inside) {
                    ASSERT_EQ(char_at(row, column), ' ') << row << "," << column;
                }
            }
        // The paint above destroyed the pattern. The next case saves from the screen and compares
        // with the first snapshot, so the same pattern must be back first.
        fill_pattern();
    }
}

TEST_F(ScreenTest, RegionsRefusedInGraphicsModes) {
    uint8_t buffer[8] = {};
    for (int mode : {4, 5, 6}) {
        // The mode is written straight into the toolkit's state without a mode switch, so the
        // refusal must follow from this field alone.
        video_state().mode = static_cast<uint8_t>(mode);
        EXPECT_EQ(save_region(0, 0, 0, 1, buffer), -1) << mode;
        EXPECT_EQ(restore_region(0, 0, 0, 1, buffer), -1) << mode;
    }
}

TEST_F(ScreenTest, DrawBoxSingleAndDouble) {
    fill_pattern();
    // The cursor is parked away from the box to show that drawing leaves it where it was.
    set_cursor(1, 2);
    draw_box(10, 15, 12, 66, 7, 1, 0);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 2);
    EXPECT_EQ(char_at(10, 15), 0xDA);
    // Between the corners in columns 15 and 66 lie columns 16 to 65, which makes 50 line
    // characters.
    EXPECT_EQ(text_at(10, 16, 50), std::string(50, '\xC4'));
    EXPECT_EQ(char_at(10, 66), 0xBF);
    EXPECT_EQ(char_at(11, 15), 0xB3);
    EXPECT_EQ(char_at(11, 66), 0xB3);
    EXPECT_EQ(char_at(12, 15), 0xC0);
    EXPECT_EQ(char_at(12, 66), 0xD9);
    EXPECT_EQ(attr_at(12, 40), 0x17);
    // The interior is not touched.
    EXPECT_EQ(char_at(11, 16), 'A' + (11 * 80 + 16) % 26);

    draw_box(0, 0, 1, 1, 7, 0, 2);  // right = left + 1: corners only
    // The third cell lies right of the box and still holds its pattern letter, 'C'.
    EXPECT_EQ(text_at(0, 0, 3), std::string("\xC9\xBB") + static_cast<char>('A' + 2));
    EXPECT_EQ(text_at(1, 0, 2), "\xC8\xBC");
    // Style 1 gives the same double line as style 2 above; style 0 was the single one.
    draw_box(3, 3, 5, 6, 7, 0, 1);
    EXPECT_EQ(text_at(3, 3, 4), "\xC9\xCD\xCD\xBB");
    EXPECT_EQ(char_at(4, 3), 0xBA);
}

TEST_F(ScreenTest, PrintAtAndFormattedOutput) {
    EXPECT_EQ(print_at(2, 4, 14, 1, "RECORDS"), 0);
    EXPECT_EQ(text_at(2, 4, 7), "RECORDS");
    EXPECT_EQ(attr_at(2, 4), 0x1E);
    // The cursor ends just after the text: column 4 plus 7 characters.
    EXPECT_EQ(cursor_column(), 11);

    set_cursor(5, 0);
    screen_printf(7, 0, "%5d|%-4s|", 42, "ab");
    // The format yields 5 + 1 + 4 + 1 = 11 characters; the twelfth cell is the untouched blank
    // after them.
    EXPECT_EQ(text_at(5, 0, 12), "   42|ab  | ");

    // Output longer than 149 characters is cut there.
    set_cursor(8, 0);
    screen_printf(7, 0, "%s", std::string(200, 'z').c_str());
    EXPECT_EQ(text_at(9, 67, 3), "zz ");  // 80 + 69 characters
    EXPECT_EQ(cursor_row(), 9);
    EXPECT_EQ(cursor_column(), 69);
}

TEST_F(ScreenTest, CursorBackStopsAtColumnZero) {
    set_cursor(4, 1);
    EXPECT_EQ(cursor_back(), 0);
    EXPECT_EQ(cursor_column(), 0);
    // At column 0 the call fails and does not wrap to the end of row 3.
    EXPECT_EQ(cursor_back(), -1);
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_column(), 0);
}

TEST_F(ScreenTest, PaintAndClearScreen) {
    fill_pattern();
    // Moved off the origin first, so the zero cursor checked after painting is the work of
    // paint_screen.
    set_cursor(9, 9);
    EXPECT_EQ(paint_screen(15, 1), 0);
    for (int row : {0, 12, 24}) {
        EXPECT_EQ(row_text(row), std::string(80, ' '));
        EXPECT_EQ(attr_at(row, 0), 0x1F);
        EXPECT_EQ(attr_at(row, 79), 0x1F);
    }
    EXPECT_EQ(video_state().cursor, 0);
    set_cursor(3, 3);
    EXPECT_EQ(clear_screen(), 0);
    // clear_screen goes back to light grey on black and does not keep the 0x1F just painted.
    EXPECT_EQ(attr_at(24, 79), 0x07);
    EXPECT_EQ(video_state().cursor, 0);
}

TEST_F(ScreenTest, SetVideoModeRefreshesTheState) {
    EXPECT_EQ(set_video_mode(1), 0);
    EXPECT_EQ(video_state().mode, 1);
    EXPECT_EQ(video_state().columns, 40);
    set_cursor(2, 5);
    // The offset must use the new width: (2 * 40 + 5) * 2 = 170, where a stale 80 columns would
    // give 330.
    EXPECT_EQ(video_state().cell_offset, (2 * 40 + 5) * 2);
    EXPECT_EQ(set_video_mode(3), 0);
    EXPECT_EQ(video_state().columns, 80);
}

TEST_F(ScreenTest, CursorShapes) {
    EXPECT_EQ(set_cursor_shape(0, 14, 2), -1);
    EXPECT_EQ(set_cursor_shape(0, 2, -1), -1);
    cursor_off();
    EXPECT_EQ(machine::crtc_register(0x0A), 0x10);  // start below the cell: nothing shows
    EXPECT_EQ(machine::crtc_register(0x0B), 0);
    cursor_on();
    EXPECT_EQ(machine::crtc_register(0x0A), 6);
    EXPECT_EQ(machine::crtc_register(0x0B), 7);
    EXPECT_EQ(is_monochrome(), 0);
}

TEST_F(MonochromeScreenTest, CursorOnIsTheMonochromeUnderline) {
    EXPECT_EQ(is_monochrome(), 1);
    EXPECT_EQ(video_state().segment, 0xB000);
    EXPECT_EQ(video_state().mode, 7);
    // Turning the cursor off first makes the shape below come from cursor_on and not from the
    // start-up state.
    cursor_off();
    cursor_on();
    EXPECT_EQ(machine::crtc_register(0x0A), 11);
    EXPECT_EQ(machine::crtc_register(0x0B), 12);

    // Writes, boxes and saved regions use the monochrome segment.
    print_at(0, 0, 15, 0, "mono");
    EXPECT_EQ(text_at(0, 0, 4), "mono");
    // The text must not also land in colour memory, whose first byte stays zero.
    EXPECT_EQ(machine::peek_byte(machine::kColourVideo), 0);
    uint8_t saved[8];
    ASSERT_EQ(save_region(0, 0, 0, 3, saved), 0);
    EXPECT_EQ(saved[0], 'm');
    EXPECT_EQ(saved[1], 0x0F);
}

TEST_F(ScreenTest, ReadKeyCodes) {
    struct Case {
        uint8_t character, scan;
        int flag, code;
        const char* name;
    };
    // A zero character gives flag 1 and the scan code, so Home (0, 0x47) reads as 71. Otherwise
    // the code is the character with flag 0, even for 251 with scan 0. Ctrl+C is the exception:
    // flag 1, yet its code is the character 3.
    constexpr Case kCases[] = {
        {0, 59, 1, 59, "F1"},
        {13, 0x1C, 0, 13, "Enter"},
        {3, 0x2E, 1, 3, "Ctrl+C"},
        {0, 0x47, 1, 71, "Home"},
        {0, 0x76, 1, 118, "Ctrl+PgDn"},
        {27, 0x01, 0, 27, "Escape"},
        {0xFB, 0, 0, 251, "character 251"},
        {'a', 0x1E, 0, 'a', "a"},
    };
    // All keys are queued before the first read, so the loop below also checks that one call takes
    // one key, in order.
    for (const Case& c : kCases) host.key(c.character, c.scan);
    for (const Case& c : kCases) {
        int code = -1;
        int flag = -1;
        ASSERT_TRUE(run([&] { flag = read_key(code); })) << c.name;
        EXPECT_EQ(flag, c.flag) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST_F(ScreenTest, FlushKeysDiscardsTheRingAndTheQueueBehindIt) {
    machine::keyring_push(0, 59);
    for (char c : std::string(40, 'y')) ASSERT_TRUE(machine::keyboard_type(c, 0x15));
    // Forty characters are more than the ring takes. Without this check the test could pass with
    // nothing queued behind it.
    ASSERT_GT(machine::keyboard_queued(), 0u);
    EXPECT_EQ(flush_keys(), 0);
    EXPECT_TRUE(machine::keyring_empty());
    EXPECT_EQ(machine::keyboard_queued(), 0u);
    // The next key read is one typed afterwards.
    host.type("n");
    int code = 0;
    ASSERT_TRUE(run([&] { read_key(code); }));
    // A key that survived the flush would be read first and give 59 or 'y' here.
    EXPECT_EQ(code, 'n');
}

}  // namespace
