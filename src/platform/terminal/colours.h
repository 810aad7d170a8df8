// Text attributes of the PC screen and how a terminal shows them.
//
// An attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink. The 16 colours
// are in CGA order (1 blue, 2 green, 4 red, 6 brown); ANSI terminals number red and blue the
// other way round. Mode 7 (the monochrome adapter) knows no colours: only normal, bright,
// underlined, reverse and invisible cells.
#pragma once
#include <cstdint>

namespace machine {

struct Rgb {
    uint8_t r, g, b;
};

// The 16 colours as a VGA shows them in text mode (brown, not dark yellow, at 6).
constexpr Rgb kCgaRgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// CGA colour 0-15 to ANSI colour 0-15: the red and blue bits change places.
constexpr int cga_to_ansi(int cga) {
    return (cga & 0x0A) | ((cga & 0x01) << 2) | ((cga & 0x04) >> 2);
}

// How many colours the terminal offers, and so how a CGA colour is named to it.
enum class Palette {
    Ansi8,     // colours 0-7; the bright foregrounds are bold
    Ansi16,    // colours 0-15
    Xterm256,  // the 256-colour cube and grey ramp (16-255), nearest to the CGA colour
    Direct,    // 24-bit colour numbers 0xRRGGBB
};

// The colour number to hand the terminal for a CGA colour 0-15. In Ansi8 only the low three
// bits count (the caller adds bold for the bright half).
int terminal_colour(int cga, Palette palette);

// The index 16-255 of the xterm 256-colour palette nearest to an RGB value.
int xterm256_nearest(Rgb rgb);

// What a cell looks like on a terminal.
struct CellLook {
    bool coloured = false;  // foreground and background apply; otherwise the terminal's own
    int foreground = 7;     // CGA colour 0-15 (colour modes only)
    int background = 0;     // CGA colour 0-7 (colour modes only)
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;
    bool invisible = false;  // foreground equals background: the character cannot be seen
};

// A colour-mode attribute on a colour terminal.
CellLook colour_look(uint8_t attribute);
// A mode 7 attribute, as the monochrome adapter draws it: 00h/08h/80h/88h invisible, x0h with
// background 7 reverse, foreground 1 underlined, bit 3 bright, bit 7 blink.
CellLook mono_look(uint8_t attribute);
// A colour-mode attribute on a terminal without colours: bright foreground is bold, a
// background brighter than the foreground is reverse video.
CellLook greyscale_look(uint8_t attribute);

}  // namespace machine
