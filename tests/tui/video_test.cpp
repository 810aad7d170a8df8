// The video and keyboard primitives on the emulated adapter.
#include "tui/video.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/bda.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "tui/toolkit_fixture.h"

namespace {

using VideoTest = ToolkitFixture;

// The packed byte holds blink in bit 7, the background in bits 4-6 and the foreground in bits 0-3.
// A foreground of 16-31 asks for blink: 17 is 16 + 1, so with background 1 the result is 0x80 |
// 0x10 | 0x01 = 0x91.
TEST_F(VideoTest, MakeAttributePacksColourNumbers) {
    struct Case {
        int foreground, background;
        int expect;
    };
    constexpr Case kCases[] = {
        {17, 1, 0x91},  // blinking blue on blue
        {15, 1, 0x1F},  // bright white on blue
        {7, 9, 0x17},   // background 8-15 behaves as 0-7
        {0, 3, 0x30},  {31, 7, 0xFF},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(make_attribute(c.foreground, c.background), c.expect)
            << c.foreground << " on " << c.background;
        // The background is masked before this call, so the row with background 9 compares both
        // functions on colour 1.
        EXPECT_EQ(service_attribute(c.foreground, c.background & 7), c.expect)
            << c.foreground << " on " << c.background;
    }
}

TEST_F(VideoTest, RefreshReadsTheBiosDataArea) {
    // v refers to the live state, so each later video_refresh() shows through it without fetching
    // it again.
    const VideoState& v = video_state();
    EXPECT_EQ(v.mode, 3);
    EXPECT_EQ(v.segment, 0xB800);
    EXPECT_EQ(v.crtc_port, 0x3D4);
    EXPECT_EQ(v.columns, 80);
    EXPECT_EQ(v.snow_free, 1);  // a VGA is the active display

    machine::poke_byte(bda::kEgaInfo, 0);  // a CGA: no EGA byte
    // The BIOS keeps the cursor as row in the high byte and column in the low byte. The refresh
    // turns row 2, column 5 into a byte offset with two bytes per cell: 165 * 2 = 330.
    machine::poke_word(bda::kCursorPos, 0x0205);
    video_refresh();
    EXPECT_EQ(v.snow_free, 0);
    EXPECT_EQ(v.cursor, 0x0205);
    EXPECT_EQ(v.cell_offset, (2 * 80 + 5) * 2);

    // The byte is nonzero here, yet snow_free must stay 0: the presence of an EGA is not enough,
    // it has to be the display in use.
    machine::poke_byte(bda::kEgaInfo, 0x68);  // an EGA that is not the active display
    video_refresh();
    EXPECT_EQ(v.snow_free, 0);
}

TEST_F(VideoTest, CgaWritesLandAfterTheRetraceWait) {
    machine::poke_byte(bda::kEgaInfo, 0);
    // The fixture has already read the state of a VGA. Without this second refresh the changed
    // byte would go unnoticed and the writes below would run with snow_free still 1.
    video_refresh();
    set_cursor(3, 10);
    put_string("snow", 14, 1);
    EXPECT_EQ(text_at(3, 10, 4), "snow");
    // Column 13 is the last of the four cells written, and 0x1E is foreground 14 on background 1.
    // The cursor ends one cell further, in column 14.
    EXPECT_EQ(attr_at(3, 13), 0x1E);
    EXPECT_EQ(cursor_column(), 14);
}

// One set_cursor() call has to keep three records in step: the BIOS cursor word, the CRTC cursor
// location and the toolkit's own cell offset. The CRTC counts cells and the offset counts bytes:
// row 12, column 34 is cell 994 (0x03E2), so registers 0Eh and 0Fh hold 0x03 and 0xE2 and the
// offset is 1988.
TEST_F(VideoTest, SetCursorAgreesWithBiosAndCrtc) {
    set_cursor(12, 34);
    EXPECT_EQ(machine::peek_word(bda::kCursorPos), 0x0C22);
    const int location = 12 * 80 + 34;
    EXPECT_EQ(machine::crtc_register(0x0E), location >> 8);
    EXPECT_EQ(machine::crtc_register(0x0F), location & 0xFF);
    EXPECT_EQ(video_state().cell_offset, location * 2);

    // BIOS output moved the cursor: get_cursor resynchronises.
    machine::poke_word(bda::kCursorPos, 0x0401);
    // The word was changed behind the toolkit's back, so its cached cursor is stale at this point.
    // The call must return the BIOS position and also bring the cell offset and the CRTC into
    // line: cell 321 is 0x141, whose low byte is 0x41.
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(video_state().cell_offset, (4 * 80 + 1) * 2);
    EXPECT_EQ(machine::crtc_register(0x0F), (4 * 80 + 1) & 0xFF);
}

TEST_F(VideoTest, CountsOfZeroWriteNothing) {
    // The whole screen is compared, so a stray write far from the cursor would show as well.
    const std::string before = screen_bytes();
    set_cursor(5, 5);
    put_cells(0, 'X', 15, 4);
    put_chars(0, 'Y');
    put_cells(-1, 'X', 15, 4);
    EXPECT_EQ(screen_bytes(), before);

    // Both calls start at the same cell because neither moves the cursor: three X, then two Y over
    // the first two, leave "YYX". The fourth cell keeps its blank and attribute 0x07, which shows
    // that the count is exact.
    put_cells(3, 'X', 15, 4);
    put_chars(2, 'Y');
    EXPECT_EQ(text_at(5, 5, 4), "YYX ");
    EXPECT_EQ(attr_at(5, 5), 0x4F);  // put_chars keeps the attribute
    EXPECT_EQ(attr_at(5, 8), 0x07);
    EXPECT_EQ(cursor_column(), 5);  // neither moves the cursor
}

// Cells are addressed linearly, so a run is not cut at column 79: two cells land in columns 78 and
// 79, the other two at the start of row 1. The third cell read there is blank and proves that the
// run stopped.
TEST_F(VideoTest, PutCellsRunsOnIntoTheNextRow) {
    set_cursor(0, 78);
    put_cells(4, '#', 7, 0);
    EXPECT_EQ(text_at(0, 78, 2), "##");
    EXPECT_EQ(text_at(1, 0, 3), "## ");
}

TEST_F(VideoTest, WritesStopAtTheEndOfThePage) {
    set_cursor(24, 78);
    put_cells(5, '#', 7, 0);
    // put_cells() left the cursor at column 78, so this text overwrites the two '#' cells and its
    // remaining four characters are dropped.
    put_string("abcdef", 7, 0);
    EXPECT_EQ(text_at(24, 78, 2), "ab");
    // The cell after the page (page 1's first cell) is untouched.
    EXPECT_EQ(machine::peek_byte(machine::kColourVideo + 4000), 0x20);
    // Running past the page neither scrolls nor leaves the cursor outside the screen: it comes to
    // rest at the start of the last row.
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 0);
}

TEST_F(VideoTest, PutStringCursorRules) {
    struct Case {
        int row, column;
        std::string text;
        int expect_row, expect_column;
    };
    // The end position is the start cell plus the length, split again into row and column: from
    // row 10, column 70, twenty characters reach column 90, which is row 11, column 10. A result
    // past row 24 is held at row 24.
    const Case kCases[] = {
        {7, 9, "", 7, 9},  // empty: stays
        {7, 9, "abc", 7, 12},
        {3, 0, std::string(80, 'x'), 4, 0},    // a full row: start of the next
        {24, 0, std::string(80, 'x'), 24, 0},  // the last row: row 24, column 0
        {10, 70, std::string(20, 'x'), 11, 10},
    };
    for (const Case& c : kCases) {
        set_cursor(c.row, c.column);
        // The zeroed word also shows that the text starts from the toolkit's own cursor, since a
        // start taken from the BIOS word would be row 0, column 0. In the empty case the word has
        // to be rewritten although no character is printed.
        machine::poke_word(bda::kCursorPos, 0);  // put_string re-applies the cursor it keeps
        put_string(c.text.c_str(), 7, 0);
        EXPECT_EQ(cursor_row(), c.expect_row) << c.text.size() << " at " << c.column;
        EXPECT_EQ(cursor_column(), c.expect_column) << c.text.size() << " at " << c.column;
        EXPECT_EQ(machine::peek_word(bda::kCursorPos), (c.expect_row << 8) | c.expect_column);
    }
}

// Each byte takes one cell, whatever its value. If the line feed were obeyed, the text after it
// would leave row 0, which the blank at the start of row 1 rules out.
TEST_F(VideoTest, PutStringShowsControlCodesAsGlyphs) {
    set_cursor(0, 0);
    put_string("\x01\n\r\x1b\xfb", 7, 0);
    EXPECT_EQ(text_at(0, 0, 5), "\x01\n\r\x1b\xfb");
    EXPECT_EQ(text_at(1, 0, 1), " ");
}

TEST_F(VideoTest, AdvanceCursorWrapsAndScrollsAtTheEnd) {
    set_cursor(3, 79);
    advance_cursor();
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_column(), 0);

    // The pattern makes the scroll visible: on a blank screen a missing or misplaced scroll would
    // look the same as a correct one.
    fill_pattern();
    const std::string before = screen_bytes();
    set_cursor(24, 79);
    advance_cursor();
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 0);
    const std::string after = screen_bytes();
    // A row is 160 bytes, so rows 1-24 (3840 bytes from offset 160) must now stand in rows 0-23.
    EXPECT_EQ(after.substr(0, 3840), before.substr(160, 3840));
    // The new blank row takes its colour from the old first cell of row 24, not from column 79
    // where the cursor stood. The pattern tells them apart: 1 + 24 % 15 = 10 in column 0, 1 + 103
    // % 15 = 14 in column 79.
    const uint8_t last_attribute = static_cast<uint8_t>(before[3840 + 1]);
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(char_at(24, column), ' ') << column;
        EXPECT_EQ(attr_at(24, column), last_attribute) << column;
    }
}

TEST_F(VideoTest, FillAttributeRefusals) {
    struct Case {
        int top, left, bottom, right;
    };
    // Rows and columns count from 0 and both corners are inclusive, so 24 and 79 are the largest
    // valid values.
    constexpr Case kRefused[] = {
        {0, 80, 0, 80},                  // left column 80
        {0, -1, 0, 5},  {25, 0, 25, 5},  // top row 25
        {-1, 0, 3, 5},  {5, 0, 4, 5},    // bottom above top
        {0, 0, 25, 5},                   // 26 rows
        {0, 10, 0, 9},                   // right left of left
        {0, 0, 0, 80},                   // 81 columns
    };
    const std::string before = screen_bytes();
    for (const Case& c : kRefused) {
        EXPECT_EQ(fill_attribute(c.top, c.left, c.bottom, c.right, 15, 1), -1)
            << c.top << "," << c.left << " - " << c.bottom << "," << c.right;
    }
    // Checked once after all refusals: a bad rectangle is turned down as a whole, not clipped and
    // partly painted.
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(VideoTest, FillAttributeKeepsCharacters) {
    fill_pattern();
    const std::string before = screen_bytes();
    // The rectangle is one row high and six cells wide, columns 4 to 9 inclusive. The loop reads
    // the entire row, so an edge that is off by one shows on either side.
    ASSERT_EQ(fill_attribute(23, 4, 23, 9, 15, 1), 0);
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(char_at(23, column), static_cast<uint8_t>(before[(23 * 80 + column) * 2]));
        const int expect = column >= 4 && column <= 9
                               ? 0x1F
                               : static_cast<uint8_t>(before[(23 * 80 + column) * 2 + 1]);
        EXPECT_EQ(attr_at(23, column), expect) << column;
    }
    // Equal corners are valid and cover one cell. Foreground 20 is 16 + 4, which gives 0x80 | 0x20
    // | 0x04 = 0xA4.
    ASSERT_EQ(fill_attribute(0, 0, 0, 0, 20, 2), 0);
    EXPECT_EQ(attr_at(0, 0), 0xA4);  // blinking red on green
}

TEST_F(VideoTest, ErrorBeepIs500HzForFourTicks) {
    error_beep();
    // An assertion that ends the test, because the next lines index the first tone.
    ASSERT_EQ(host.tones().size(), 1u);
    EXPECT_EQ(host.tones()[0].frequency, 500);
    EXPECT_GE(host.tones()[0].duration, 4u);
    EXPECT_LE(host.tones()[0].duration, 5u);  // the first tick may be partial
    EXPECT_EQ(machine::speaker_frequency(), 0);
}

TEST_F(VideoTest, ToneEdges) {
    sound_tone(500, 0);  // duration 0: on and off at once, nothing audible
    // The loop accepts either no recorded tone or tones of zero length.
    for (const Tone& tone : host.tones()) EXPECT_EQ(tone.duration, 0u);
    EXPECT_EQ(machine::speaker_frequency(), 0);
    // Zero-length entries from the first call would otherwise fail the empty() check below.
    host.clear_tones();
    const uint32_t before = machine::peek_dword(bda::kTicks);
    sound_tone(0, 3);  // a silent pause
    EXPECT_TRUE(host.tones().empty());
    // The pause must really last its ticks even though no tone is recorded.
    EXPECT_GE(machine::peek_dword(bda::kTicks) - before, 3u);
    EXPECT_EQ(machine::speaker_frequency(), 0);
}

TEST_F(VideoTest, KeyWaitingPeeksWithoutRemoving) {
    EXPECT_EQ(key_waiting(), 0);
    machine::keyring_push('a', 0x1E);
    EXPECT_EQ(key_waiting(), 1);
    // Asked twice on purpose: a call that took the key out would answer 0 the second time.
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(machine::keyring_count(), 1);
}

TEST_F(VideoTest, BlockCopiesRoundTripAtEverySize) {
    fill_pattern();
    const std::string before = screen_bytes();
    // Sizes across the 94-cell and 240-cell steps of the retrace scheme, from offset 2.
    for (int count : {1, 94, 95, 240, 334, 335, 1999}) {
        // The count is in cells, the offset in bytes. Starting at byte 2 leaves cell 0 as a guard
        // on the left, and 1999 cells from there reach exactly the last of the 2000 cells.
        const size_t bytes = static_cast<size_t>(count) * 2;
        std::string saved(bytes, '\0');
        get_screen_cells(count, 2, reinterpret_cast<uint8_t*>(saved.data()));
        EXPECT_TRUE(saved == before.substr(2, bytes)) << count;
        // The value 0x11 occurs nowhere in the pattern, whose characters are letters and whose
        // attributes are 1-15, so a cell that was skipped is noticed.
        const std::string cleared(bytes, '\x11');
        put_screen_cells(count, 2, reinterpret_cast<const uint8_t*>(cleared.data()));
        const std::string during = screen_bytes();
        EXPECT_TRUE(during.substr(2, bytes) == cleared) << count;
        EXPECT_TRUE(during.substr(0, 2) == before.substr(0, 2)) << count;
        EXPECT_TRUE(during.substr(2 + bytes) == before.substr(2 + bytes)) << count;
        // Putting the saved cells back also gives the next size the same starting screen.
        put_screen_cells(count, 2, reinterpret_cast<const uint8_t*>(saved.data()));
        EXPECT_TRUE(screen_bytes() == before) << count;
    }
}

TEST_F(VideoTest, CallInterruptStatus) {
    // INT 16h 01h with no key waiting returns with carry set and AX = 0: status 99.
    RegisterBlock regs;
    regs.ah = 0x01;
    regs.bl = 0x55;
    // The same block serves as input and output, so the registers must be loaded from it before
    // the results are stored into it.
    EXPECT_EQ(call_interrupt(0x16, regs, regs), 99);
    EXPECT_EQ(regs.ds, kProgramDataSegment);
    EXPECT_EQ(regs.bl, 0x55);  // the service left BX alone
    EXPECT_EQ(regs.ah, 0);

    // Carry clear: status 0, results in the output block.
    RegisterBlock in, out;
    EXPECT_EQ(call_interrupt(0x11, in, out), 0);
    // The service returns the equipment word in AX, which the block holds as two separate bytes.
    EXPECT_EQ((out.ah << 8) | out.al, machine::peek_word(bda::kEquipment));

    // Interrupt 0: nothing issued.
    EXPECT_EQ(call_interrupt(0, in, out), 0);
}

}  // namespace
