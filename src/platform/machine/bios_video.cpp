// BIOS video services (INT 10h) and the equipment list (INT 11h) on the emulated adapter.
//
// Invariants:
//  1. Text modes only: 0-3 on the colour adapter (40 or 80 columns) and 7 on the monochrome one.
//     A mode the adapter cannot show is ignored, as a BIOS without it does.
//  2. Every write stays inside the active page of video memory: rectangles are clamped to the
//     screen first.
#include <algorithm>

#include "platform/machine/bda.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

constexpr int kRows = 25;

bool monochrome_adapter() { return (peek_word(bda::kEquipment) & 0x30) == 0x30; }

uint32_t video_base() { return monochrome_adapter() ? kMonoVideo : kColourVideo; }

int columns() {
    const int c = peek_word(bda::kColumns);
    return c == 40 ? 40 : 80;
}

uint32_t cell_address(int row, int column) {
    return video_base() + peek_word(bda::kPageOffset) +
           static_cast<uint32_t>((row * columns() + column) * 2);
}

void program_cursor_location(int row, int column) {
    const uint16_t crtc = peek_word(bda::kCrtcPort) == 0x3B4 ? 0x3B4 : 0x3D4;
    const uint16_t location =
        static_cast<uint16_t>(peek_word(bda::kPageOffset) / 2 + row * columns() + column);
    port_out(crtc, 0x0E);
    port_out(crtc + 1, static_cast<uint8_t>(location >> 8));
    port_out(crtc, 0x0F);
    port_out(crtc + 1, static_cast<uint8_t>(location & 0xFF));
}

void program_cursor_shape(uint8_t start, uint8_t end) {
    const uint16_t crtc = peek_word(bda::kCrtcPort) == 0x3B4 ? 0x3B4 : 0x3D4;
    port_out(crtc, 0x0A);
    port_out(crtc + 1, start);
    port_out(crtc, 0x0B);
    port_out(crtc + 1, end);
}

void set_mode(Regs& regs) {
    const int mode = regs.al() & 0x7F;
    const bool keep_memory = regs.al() & 0x80;
    const bool mono = monochrome_adapter();
    if (mono ? mode != 7 : mode > 3) return;
    const int cols = mode <= 1 ? 40 : 80;
    poke_byte(bda::kVideoMode, static_cast<uint8_t>(mode));
    poke_word(bda::kColumns, static_cast<uint16_t>(cols));
    poke_word(bda::kPageSize, cols == 40 ? 0x800 : 0x1000);
    poke_word(bda::kPageOffset, 0);
    poke_byte(bda::kActivePage, 0);
    poke_byte(bda::kRows, kRows - 1);
    for (int page = 0; page < 8; ++page) poke_word(bda::kCursorPos + 2 * page, 0);
    const uint16_t shape = mono ? 0x0B0C : 0x0607;
    poke_word(bda::kCursorShape, shape);
    program_cursor_shape(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape & 0xFF));
    program_cursor_location(0, 0);
    if (!keep_memory) {
        const uint32_t bytes = mono ? 0x1000 : 0x8000;
        for (uint32_t i = 0; i < bytes; i += 2) {
            poke_byte(video_base() + i, 0x20);
            poke_byte(video_base() + i + 1, 0x07);
        }
    }
}

void set_cursor_shape(Regs& regs) {
    poke_word(bda::kCursorShape, static_cast<uint16_t>((regs.ch() << 8) | regs.cl()));
    program_cursor_shape(regs.ch(), regs.cl());
}

void set_cursor_position(Regs& regs) {
    const int page = regs.bh() & 7;
    poke_word(bda::kCursorPos + 2 * page, static_cast<uint16_t>((regs.dh() << 8) | regs.dl()));
    if (page == peek_byte(bda::kActivePage))
        program_cursor_location(std::min<int>(regs.dh(), kRows - 1),
                                std::min<int>(regs.dl(), columns() - 1));
}

void get_cursor_position(Regs& regs) {
    const int page = regs.bh() & 7;
    regs.dx = peek_word(bda::kCursorPos + 2 * page);
    regs.cx = peek_word(bda::kCursorShape);
}

// Scrolls the window (CH, CL)-(DH, DL) up (06h) or down (07h) by AL lines, filling the freed
// lines with blanks in attribute BH; AL = 0 clears the window. A right edge at or beyond the
// column count means the last column, a bottom beyond the screen the last row.
void scroll(Regs& regs, bool up) {
    const int cols = columns();
    const int top = regs.ch();
    const int left = regs.cl();
    const int bottom = std::min<int>(regs.dh(), kRows - 1);
    const int right = std::min<int>(regs.dl(), cols - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const int lines = regs.al() == 0 || regs.al() > height ? height : regs.al();
    const uint8_t fill = regs.bh();
    const int width = right - left + 1;
    auto copy_row = [&](int from, int to) {
        for (int c = 0; c < width; ++c) {
            poke_word(cell_address(to, left + c), peek_word(cell_address(from, left + c)));
        }
    };
    auto blank_row = [&](int row) {
        for (int c = 0; c < width; ++c) {
            poke_byte(cell_address(row, left + c), 0x20);
            poke_byte(cell_address(row, left + c) + 1, fill);
        }
    };
    if (up) {
        for (int row = top; row + lines <= bottom; ++row) copy_row(row + lines, row);
        for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row(row);
    } else {
        for (int row = bottom; row - lines >= top; --row) copy_row(row - lines, row);
        for (int row = top; row < top + lines; ++row) blank_row(row);
    }
}

void get_mode(Regs& regs) {
    regs.set_al(peek_byte(bda::kVideoMode));
    regs.set_ah(static_cast<uint8_t>(columns()));
    regs.set_bh(peek_byte(bda::kActivePage));
}

}  // namespace

void int10_video(Regs& regs) {
    switch (regs.ah()) {
        case 0x00: set_mode(regs); break;
        case 0x01: set_cursor_shape(regs); break;
        case 0x02: set_cursor_position(regs); break;
        case 0x03: get_cursor_position(regs); break;
        case 0x06: scroll(regs, true); break;
        case 0x07: scroll(regs, false); break;
        case 0x0F: get_mode(regs); break;
        default: break;
    }
}

void int11_equipment(Regs& regs) { regs.ax = peek_word(bda::kEquipment); }

}  // namespace machine
