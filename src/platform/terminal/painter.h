// The painter: draws the emulated PC's text page on a terminal.
//
// Invariants:
//  1. Only cells that differ from the shadow (the 4000 bytes last painted) are sent; the
//     cursor is sent only when its place or visibility changed. invalidate() empties the shadow,
//     so the next paint draws every cell (after a resize, a resume, a clear notice).
//  2. Every character is drawn as its code page 437 glyph: no byte of video memory reaches the
//     terminal as a control character.
//  3. A terminal smaller than 80 x 25 shows a notice instead of the page, and nothing of the
//     page, until it is large enough again.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/colours.h"

namespace machine {

// Where the painter draws: the terminal, or a recording in tests.
class PaintTarget {
public:
    virtual ~PaintTarget() = default;
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    // Blanks the whole terminal.
    virtual void clear() = 0;
    virtual void put(int row, int column, char32_t glyph, const CellLook& look) = 0;
    // Plain ASCII text in the terminal's own colours (the notice).
    virtual void text(int row, int column, std::string_view ascii) = 0;
    virtual void cursor(int row, int column, bool visible) = 0;
    // Sends what was drawn.
    virtual void flush() = 0;
};

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// The notice a too-small terminal shows, one string per line, none wider than `columns`.
std::vector<std::string> small_terminal_notice(int rows, int columns);

class Painter {
public:
    // `colour_terminal`: the terminal shows colours; otherwise a colour page is drawn in
    // bold and reverse video.
    Painter(PaintTarget& target, bool colour_terminal);

    // Draws what changed since the last paint. True when anything was sent.
    bool paint();
    void invalidate();

private:
    bool paint_notice(int rows, int columns);

    PaintTarget& target_;
    bool colour_terminal_;
    std::array<uint8_t, kScreenRows * kScreenColumns * 2> shadow_{};
    bool shadow_valid_ = false;
    uint8_t shadow_mode_ = 0;
    int cursor_row_ = -1, cursor_column_ = -1;
    bool cursor_visible_ = false;
    bool cursor_valid_ = false;
    bool notice_shown_ = false;
    int notice_rows_ = 0, notice_columns_ = 0;
};

}  // namespace machine
