// CGA colours on terminals; monochrome attributes.
#include "platform/terminal/colours.h"

#include <gtest/gtest.h>

namespace machine {
namespace {

TEST(Colours, CgaToAnsiSwapsRedAndBlue) {
    constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int cga = 0; cga < 16; ++cga) {
        EXPECT_EQ(cga_to_ansi(cga), kAnsi[cga]) << cga;
        EXPECT_EQ(terminal_colour(cga, Palette::Ansi16), kAnsi[cga]) << cga;
        EXPECT_EQ(terminal_colour(cga, Palette::Ansi8), kAnsi[cga] & 7) << cga;
    }
}

TEST(Colours, RicherPalettesGetTheVgaShades) {
    struct Case {
        int cga;
        int xterm256;
        int direct;
    };
    constexpr Case kCases[] = {
        {0, 16, 0x000000},  {1, 19, 0x0000AA},   {4, 124, 0xAA0000},
        {6, 130, 0xAA5500}, {7, 248, 0xAAAAAA},  {8, 240, 0x555555},
        {9, 63, 0x5555FF},  {14, 227, 0xFFFF55}, {15, 231, 0xFFFFFF},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(terminal_colour(c.cga, Palette::Xterm256), c.xterm256) << c.cga;
        EXPECT_EQ(terminal_colour(c.cga, Palette::Direct), c.direct) << c.cga;
    }
}

struct LookCase {
    uint8_t attribute;
    bool bold, underline, reverse, blink, invisible;
};

void expect_look(const CellLook& look, const LookCase& c) {
    EXPECT_EQ(look.bold, c.bold) << std::hex << int(c.attribute);
    EXPECT_EQ(look.underline, c.underline) << std::hex << int(c.attribute);
    EXPECT_EQ(look.reverse, c.reverse) << std::hex << int(c.attribute);
    EXPECT_EQ(look.blink, c.blink) << std::hex << int(c.attribute);
    EXPECT_EQ(look.invisible, c.invisible) << std::hex << int(c.attribute);
}

TEST(Colours, MonochromeAttributes) {
    constexpr LookCase kCases[] = {
        {0x07, false, false, false, false, false},  // normal
        {0x0F, true, false, false, false, false},   // bright
        {0x01, false, true, false, false, false},   // underline
        {0x09, true, true, false, false, false},    // bright underline
        {0x70, false, false, true, false, false},   // reverse
        {0x78, true, false, true, false, false},
        {0x00, false, false, false, false, true},  // non-display
        {0x08, false, false, false, false, true},
        {0x87, false, false, false, true, false},  // blinking
        {0xF0, false, false, true, true, false},
        {0x1F, true, false, false, false, false},  // other backgrounds: not reverse
    };
    for (const LookCase& c : kCases) {
        const CellLook look = mono_look(c.attribute);
        EXPECT_FALSE(look.coloured);
        expect_look(look, c);
    }
}

TEST(Colours, ColourAttributes) {
    const CellLook look = colour_look(0x9E);
    EXPECT_TRUE(look.coloured);
    EXPECT_EQ(look.foreground, 14);
    EXPECT_EQ(look.background, 1);
    EXPECT_TRUE(look.blink);
    EXPECT_TRUE(colour_look(0x44).invisible);
    EXPECT_FALSE(colour_look(0x4C).invisible);
}

TEST(Colours, ColourPageOnATerminalWithoutColours) {
    constexpr LookCase kCases[] = {
        {0x07, false, false, false, false, false},
        {0x30, false, false, true, false, false},  // black on cyan: the light bar
        {0x1F, true, false, false, false, false},  // white on blue
        {0x70, false, false, true, false, false},
        {0x77, false, false, false, false, true},
    };
    for (const LookCase& c : kCases) expect_look(greyscale_look(c.attribute), c);
}

}  // namespace
}  // namespace machine
