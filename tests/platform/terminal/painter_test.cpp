// The painter against a recording target: changed cells only, glyphs, cursor, small terminals.
#include "platform/terminal/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/machine/bda.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

// Each test writes character and attribute bytes straight into video memory, or cursor values into
// the CRTC ports, calls paint(), and checks what reached a recording target. The target adds up
// its records over successive paints, so a test calls forget() before the paint it wants to
// measure. Every PainterTest begins on a freshly reset VGA machine; the monochrome test resets
// again to change the adapter. The notice for small terminals is also tested on its own, as a
// plain function of rows and columns.
struct Put {
    int row, column;
    char32_t glyph;
    CellLook look;
};

class RecordingTarget final : public PaintTarget {
public:
    // Plain fields rather than constants, so that a test can resize the terminal between two
    // paints.
    int height = 25, width = 80;
    std::vector<Put> puts;
    std::vector<std::string> texts;
    int clears = 0, flushes = 0;
    int cursor_row = -1, cursor_column = -1;
    bool cursor_visible = false;

    int rows() const override { return height; }
    int columns() const override { return width; }
    void clear() override { ++clears; }
    void put(int row, int column, char32_t glyph, const CellLook& look) override {
        puts.push_back({row, column, glyph, look});
    }
    void text(int, int, std::string_view ascii) override { texts.emplace_back(ascii); }
    void cursor(int row, int column, bool visible) override {
        cursor_row = row;
        cursor_column = column;
        cursor_visible = visible;
    }
    void flush() override { ++flushes; }
    // The size and the last reported cursor are kept; only the lists and the counters start again.
    void forget() {
        puts.clear();
        texts.clear();
        clears = flushes = 0;
    }
};

// The index port selects the register that the next write to the data port reaches, so the two
// writes must stay in this order.
void set_crtc(uint8_t index, uint8_t value) {
    port_out(0x3D4, index);
    port_out(0x3D5, value);
}

// Registers 0x0E and 0x0F hold the high and low byte of a cell number, not of a byte offset. Row
// 5, column 10 is cell 410, or 0x019A, sent as 0x01 and 0x9A.
void set_cursor_cell(int cell) {
    set_crtc(0x0E, static_cast<uint8_t>(cell >> 8));
    set_crtc(0x0F, static_cast<uint8_t>(cell & 0xFF));
}

class PainterTest : public testing::Test {
protected:
    void SetUp() override { machine_reset(Adapter::Vga, nullptr); }
    // A cell takes two bytes, the character at the even offset and the attribute after it. Row 3,
    // column 7 lies at (3 * 80 + 7) * 2 = 494 from the base; another base reaches the monochrome
    // memory or a later page.
    void poke_cell(int row, int column, uint8_t character, uint8_t attribute,
                   uint32_t base = kColourVideo) {
        poke_byte(base + (row * 80 + column) * 2, character);
        poke_byte(base + (row * 80 + column) * 2 + 1, attribute);
    }
    RecordingTarget target;
};

TEST_F(PainterTest, FirstPaintDrawsEverythingThenOnlyChanges) {
    Painter painter(target, true);
    EXPECT_TRUE(painter.paint());
    EXPECT_EQ(target.clears, 1);
    EXPECT_EQ(target.puts.size(), 2000u);
    EXPECT_EQ(target.flushes, 1);

    target.forget();
    EXPECT_FALSE(painter.paint());  // nothing changed: nothing sent
    EXPECT_TRUE(target.puts.empty());
    EXPECT_EQ(target.flushes, 0);

    // 0x1E splits into background 1 (high four bits) and foreground 14 (low four bits).
    poke_cell(3, 7, 'X', 0x1E);
    EXPECT_TRUE(painter.paint());
    ASSERT_EQ(target.puts.size(), 1u);
    EXPECT_EQ(target.puts[0].row, 3);
    EXPECT_EQ(target.puts[0].column, 7);
    EXPECT_EQ(target.puts[0].glyph, U'X');
    EXPECT_EQ(target.puts[0].look.foreground, 14);
    EXPECT_EQ(target.puts[0].look.background, 1);

    target.forget();
    // 0x9E is 0x1E with bit 7 set, the blink bit, so the colours stay 14 on 1.
    poke_cell(3, 7, 'X', 0x9E);  // only the attribute changes: the cell is sent again
    painter.paint();
    ASSERT_EQ(target.puts.size(), 1u);
    EXPECT_TRUE(target.puts[0].look.blink);

    target.forget();
    // Video memory is untouched here, so the clear and the 2000 cells come from invalidate()
    // alone.
    painter.invalidate();
    painter.paint();
    EXPECT_EQ(target.clears, 1);
    EXPECT_EQ(target.puts.size(), 2000u);
}

TEST_F(PainterTest, ControlCodesAreDrawnAsGlyphs) {
    Painter painter(target, true);
    painter.paint();
    target.forget();
    // Sent raw, several of these would act on a terminal instead of showing: 7 rings, 8 to 10 and
    // 13 move the cursor, 27 starts a sequence.
    const uint8_t codes[] = {0, 1, 7, 8, 9, 10, 13, 24, 25, 26, 27, 31, 127, 155, 251, 255};
    for (size_t i = 0; i < std::size(codes); ++i) poke_cell(0, static_cast<int>(i), codes[i], 0x07);
    painter.paint();
    // One put per changed cell is expected, in column order, because puts[i] is matched with
    // codes[i] below.
    ASSERT_EQ(target.puts.size(), std::size(codes) - 0);
    for (size_t i = 0; i < std::size(codes); ++i) {
        const char32_t glyph = target.puts[i].glyph;
        EXPECT_EQ(glyph, cp437_to_unicode(codes[i])) << int(codes[i]);
        EXPECT_GE(glyph, U' ') << int(codes[i]);
    }
    // Entry 7 is code 24 and entry 14 is code 251.
    EXPECT_EQ(target.puts[7].glyph, U'↑');
    EXPECT_EQ(target.puts[14].glyph, U'√');
}

TEST_F(PainterTest, InvisibleCellsAreBlank) {
    Painter painter(target, true);
    painter.paint();
    target.forget();
    poke_cell(1, 1, 'S', 0x33);  // cyan on cyan
    painter.paint();
    ASSERT_EQ(target.puts.size(), 1u);
    EXPECT_EQ(target.puts[0].glyph, U' ');
}

TEST_F(PainterTest, HardwareCursorPlaceAndShape) {
    Painter painter(target, true);
    set_cursor_cell(5 * 80 + 10);
    set_crtc(0x0A, 0x06);
    set_crtc(0x0B, 0x07);
    painter.paint();
    EXPECT_TRUE(target.cursor_visible);
    EXPECT_EQ(target.cursor_row, 5);
    EXPECT_EQ(target.cursor_column, 10);

    set_crtc(0x0A, 0x26);  // start line bit 5: cursor off
    // No cell changed, yet paint() must return true, since a change of the cursor alone also has
    // to be sent.
    EXPECT_TRUE(painter.paint());
    EXPECT_FALSE(target.cursor_visible);

    set_crtc(0x0A, 0x08);  // start below end: no cursor on a VGA
    set_crtc(0x0B, 0x07);
    painter.paint();
    EXPECT_FALSE(target.cursor_visible);

    set_crtc(0x0A, 0x00);  // a block
    set_cursor_cell(24 * 80 + 79);
    painter.paint();
    EXPECT_TRUE(target.cursor_visible);
    EXPECT_EQ(target.cursor_row, 24);
    EXPECT_EQ(target.cursor_column, 79);

    set_cursor_cell(2000);  // beyond the page
    painter.paint();
    EXPECT_FALSE(target.cursor_visible);
}

TEST_F(PainterTest, SmallTerminalGetsANoticeThenAFullRedraw) {
    Painter painter(target, true);
    painter.paint();
    target.forget();
    target.height = 20;
    target.width = 70;
    EXPECT_TRUE(painter.paint());
    EXPECT_EQ(target.clears, 1);
    EXPECT_TRUE(target.puts.empty());
    // The third line gives the size found, columns before rows, hence "70 x 20" for a height of
    // 20.
    ASSERT_EQ(target.texts.size(), 5u);
    EXPECT_NE(target.texts[2].find("70 x 20"), std::string::npos);
    EXPECT_NE(target.texts.back().find("Ctrl+C ends PENROSTER"), std::string::npos);
    EXPECT_FALSE(target.cursor_visible);

    target.forget();
    poke_cell(0, 0, 'Q', 0x07);
    EXPECT_FALSE(painter.paint());  // same size: the notice stays, nothing is sent
    EXPECT_TRUE(target.puts.empty());

    // The notice has overwritten the terminal, so sending only the changed 'Q' would not be
    // enough: all 80 * 25 cells must go out again.
    target.height = 25;
    target.width = 80;
    painter.paint();
    EXPECT_EQ(target.clears, 1);
    EXPECT_EQ(target.puts.size(), 2000u);
    EXPECT_EQ(target.puts[0].glyph, U'Q');
}

TEST(SmallTerminalNotice, SaysHowToLeave) {
    // The arguments are rows, then columns, the reverse of the order in the text.
    const std::vector<std::string> lines = small_terminal_notice(24, 80);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "(it is 80 x 24 now).");
    EXPECT_EQ(lines[4], "Ctrl+C ends PENROSTER; your lists are kept.");
}

TEST(SmallTerminalNotice, FitsTheWidth) {
    for (const auto& line : small_terminal_notice(3, 12)) EXPECT_LE(line.size(), 12u);
    // With fewer rows than lines the notice is cut to the rows there are, down to none.
    EXPECT_EQ(small_terminal_notice(2, 80).size(), 2u);
    EXPECT_TRUE(small_terminal_notice(0, 0).empty());
}

TEST_F(PainterTest, MonochromePageAndActivePageOffset) {
    machine_reset(Adapter::Monochrome, nullptr);
    Painter painter(target, true);
    // Monochrome attributes are not colour pairs: 0x70 is reverse, a foreground of 1 underlines
    // and 0x0F is bright.
    poke_cell(0, 0, 'R', 0x70, kMonoVideo);
    poke_cell(0, 1, 'U', 0x01, kMonoVideo);
    poke_cell(0, 2, 'B', 0x0F, kMonoVideo);
    painter.paint();
    ASSERT_EQ(target.puts.size(), 2000u);
    EXPECT_FALSE(target.puts[0].look.coloured);
    EXPECT_TRUE(target.puts[0].look.reverse);
    EXPECT_TRUE(target.puts[1].look.underline);
    EXPECT_TRUE(target.puts[2].look.bold);

    // The same painter goes on, so it has to notice by itself that the adapter changed.
    machine_reset(Adapter::Vga, nullptr);
    target.forget();
    // The page offset is in bytes. A page of 2000 cells fills 4000 of the 0x1000 (4096) bytes
    // between page starts.
    poke_word(bda::kPageOffset, 0x1000);
    poke_cell(0, 0, 'P', 0x07, kColourVideo + 0x1000);
    painter.paint();  // the mode changed: everything again, from page 1
    ASSERT_EQ(target.puts.size(), 2000u);
    EXPECT_EQ(target.puts[0].glyph, U'P');
    EXPECT_TRUE(target.puts[0].look.coloured);
}

TEST_F(PainterTest, ColourPageOnAColourlessTerminal) {
    Painter painter(target, false);
    // 0x30 is black on cyan; without colour, the dark-on-light cell has to be shown by reverse
    // video instead.
    poke_cell(0, 0, 'M', 0x30);
    painter.paint();
    EXPECT_FALSE(target.puts[0].look.coloured);
    EXPECT_TRUE(target.puts[0].look.reverse);
}

}  // namespace
}  // namespace machine
