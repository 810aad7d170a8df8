// Painting the text page from video memory, changed cells only.
#include "platform/terminal/painter.h"

#include <algorithm>
#include <cstring>

#include "platform/host/cp437.h"
#include "platform/machine/bda.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

// The page as the BIOS data area describes it.
struct Page {
    uint32_t address;  // linear address of the page's first cell
    int columns;       // 80, or 40 in the 40-column modes
    bool monochrome;   // mode 7: attributes are the monochrome adapter's
    uint8_t mode;
};

Page current_page() {
    Page page;
    const bool mono_segment = (peek_word(bda::kEquipment) & 0x30) == 0x30;
    page.mode = peek_byte(bda::kVideoMode);
    page.monochrome = page.mode == 7;
    page.columns = peek_word(bda::kColumns) == 40 ? 40 : kScreenColumns;
    page.address = (mono_segment ? kMonoVideo : kColourVideo) + peek_word(bda::kPageOffset);
    return page;
}

}  // namespace

std::vector<std::string> small_terminal_notice(int rows, int columns) {
    std::vector<std::string> lines = {
        "This window is too small for PENROSTER.",
        "Please make it at least 80 x 25 characters",
        "(it is " + std::to_string(columns) + " x " + std::to_string(rows) + " now).",
        "",
        "Ctrl+C ends PENROSTER; your lists are kept.",
    };
    if (columns < 1 || rows < 1) return {};
    for (std::string& line : lines)
        if (line.size() > static_cast<size_t>(columns)) line.resize(columns);
    if (lines.size() > static_cast<size_t>(rows)) lines.resize(rows);
    return lines;
}

Painter::Painter(PaintTarget& target, bool colour_terminal)
    : target_(target), colour_terminal_(colour_terminal) {}

void Painter::invalidate() {
    shadow_valid_ = false;
    cursor_valid_ = false;
    notice_shown_ = false;
}

bool Painter::paint_notice(int rows, int columns) {
    if (notice_shown_ && notice_rows_ == rows && notice_columns_ == columns) return false;
    target_.clear();
    const std::vector<std::string> lines = small_terminal_notice(rows, columns);
    const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int left = std::max(0, (columns - static_cast<int>(lines[i].size())) / 2);
        target_.text(top + static_cast<int>(i), left, lines[i]);
    }
    target_.cursor(0, 0, false);
    target_.flush();
    notice_shown_ = true;
    notice_rows_ = rows;
    notice_columns_ = columns;
    shadow_valid_ = false;
    cursor_valid_ = false;
    return true;
}

bool Painter::paint() {
    const int rows = target_.rows(), columns = target_.columns();
    if (rows < kScreenRows || columns < kScreenColumns) return paint_notice(rows, columns);

    const Page page = current_page();
    if (page.mode != shadow_mode_) shadow_valid_ = false;
    shadow_mode_ = page.mode;

    bool sent = false;
    if (notice_shown_ || !shadow_valid_) {
        // Whatever the terminal shows (a notice, another program's screen) goes first.
        target_.clear();
        notice_shown_ = false;
        shadow_valid_ = false;
        cursor_valid_ = false;
        sent = true;
    }

    const size_t cells = static_cast<size_t>(page.columns) * kScreenRows;
    const uint8_t* video = memory_view(page.address, cells * 2);
    // An unchanged page (a program waiting for a key) is one comparison, not one per cell.
    const bool unchanged =
        shadow_valid_ && video && std::memcmp(shadow_.data(), video, cells * 2) == 0;
    for (size_t i = 0; i < cells && !unchanged; ++i) {
        // A page outside memory (a page offset no adapter has) shows as blanks.
        const uint8_t character = video ? video[2 * i] : 0x20;
        const uint8_t attribute = video ? video[2 * i + 1] : 0x07;
        if (shadow_valid_ && shadow_[2 * i] == character && shadow_[2 * i + 1] == attribute)
            continue;
        shadow_[2 * i] = character;
        shadow_[2 * i + 1] = attribute;
        const CellLook look = page.monochrome    ? mono_look(attribute)
                              : colour_terminal_ ? colour_look(attribute)
                                                 : greyscale_look(attribute);
        const char32_t glyph = look.invisible ? U' ' : cp437_to_unicode(character);
        target_.put(static_cast<int>(i) / page.columns, static_cast<int>(i) % page.columns, glyph,
                    look);
        sent = true;
    }
    shadow_valid_ = true;

    // The hardware cursor: CRTC 0Eh/0Fh count cells from the start of video memory, 0Ah/0Bh
    // give its first and last scan line; bit 5 of the first, or a first line below the last,
    // hides it.
    const int location = (crtc_register(0x0E) << 8) | crtc_register(0x0F);
    const int cell = location - peek_word(bda::kPageOffset) / 2;
    const uint8_t start = crtc_register(0x0A), end = crtc_register(0x0B);
    bool visible = !(start & 0x20) && (start & 0x1F) <= (end & 0x1F) && cell >= 0 &&
                   cell < static_cast<int>(cells);
    const int row = visible ? cell / page.columns : 0;
    const int column = visible ? cell % page.columns : 0;
    if (!cursor_valid_ || visible != cursor_visible_ || row != cursor_row_ ||
        column != cursor_column_) {
        target_.cursor(row, column, visible);
        cursor_valid_ = true;
        cursor_visible_ = visible;
        cursor_row_ = row;
        cursor_column_ = column;
        sent = true;
    }
    if (sent) target_.flush();
    return sent;
}

}  // namespace machine
