// Attribute bytes to terminal colours and video attributes.
#include "platform/terminal/colours.h"

namespace machine {
namespace {

// The six levels of each axis of the xterm colour cube, and the 24-step grey ramp.
constexpr int kCubeLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// The squared distance orders colours as the true one would; its largest value, 3 * 255 * 255 =
// 195075, fits an int.
int distance(Rgb a, int r, int g, int b) {
    const int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return dr * dr + dg * dg + db * db;
}

// Perceived brightness of a CGA colour, for the greyscale rendering.
int brightness(int cga) {
    const Rgb c = kCgaRgb[cga & 0x0F];
    return 30 * c.r + 59 * c.g + 11 * c.b;
}

}  // namespace

// Tries the cube, then the grey ramp. The strict comparisons let the earlier index win a tie, so
// black stays at 16.
int xterm256_nearest(Rgb rgb) {
    int best = 16, best_distance = 1 << 30;
    for (int i = 0; i < 216; ++i) {
        // The index is 36 * red + 6 * green + blue in level steps: brown AA5500h is nearest to
        // steps 3, 1, 0, giving 16 + 114 = 130.
        const int d =
            distance(rgb, kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]);
        if (d < best_distance) best = 16 + i, best_distance = d;
    }
    for (int i = 0; i < 24; ++i) {
        // Greys run from 8 to 238. For 555555h, level 88 (index 240) beats the cube's 95.
        const int level = 8 + 10 * i;
        const int d = distance(rgb, level, level, level);
        if (d < best_distance) best = 232 + i, best_distance = d;
    }
    return best;
}

int terminal_colour(int cga, Palette palette) {
    cga &= 0x0F;
    switch (palette) {
        // The mask folds the bright half onto the dark: CGA 12 is ANSI 9, which becomes 1.
        case Palette::Ansi8: return cga_to_ansi(cga) & 0x07;
        case Palette::Ansi16: return cga_to_ansi(cga);
        case Palette::Xterm256: return xterm256_nearest(kCgaRgb[cga]);
        case Palette::Direct: {
            const Rgb c = kCgaRgb[cga];
            return (c.r << 16) | (c.g << 8) | c.b;
        }
    }
    return cga;
}

CellLook colour_look(uint8_t attribute) {
    CellLook look;
    look.coloured = true;
    look.foreground = attribute & 0x0F;
    // Three bits only, since bit 7 is blink: 1Eh gives foreground 14 on background 1.
    look.background = (attribute >> 4) & 0x07;
    look.blink = (attribute & 0x80) != 0;
    look.invisible = look.foreground == look.background;
    return look;
}

CellLook mono_look(uint8_t attribute) {
    CellLook look;
    look.blink = (attribute & 0x80) != 0;
    const bool bright = (attribute & 0x08) != 0;
    // The mask drops blink and bright, so F8h matches 70h and is reverse, bold and blinking. 71h
    // matches neither case and ends up underlined, not reversed.
    switch (attribute & 0x77) {
        case 0x00: look.invisible = true; return look;
        case 0x70:
            look.reverse = true;
            look.bold = bright;
            return look;
        default: break;
    }
    look.underline = (attribute & 0x07) == 0x01;
    look.bold = bright;
    return look;
}

CellLook greyscale_look(uint8_t attribute) {
    CellLook look;
    const int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
    look.blink = (attribute & 0x80) != 0;
    look.invisible = foreground == background;
    look.bold = foreground >= 8;
    // Green on blue (12h) stays normal, 10030 against 1870; blue on green (21h) is reversed.
    look.reverse = brightness(background) > brightness(foreground);
    return look;
}

}  // namespace machine
