// The test label window.
//
// The window's top-left border corner stands at row 1, column 29. Its inside is the label's
// line budget high (13 for a rotary card) and the width table's test-label width wide (23, 28,
// 33, 38 or 48), so even the largest card (rows 1-15, columns 29-78) fits the screen. Label
// lines start at the text column (1 on a label, 6 on a card), the Notes line always at column 1;
// each is cut at the window's right edge.
#include "labels/test_label.h"

#include <vector>

#include "core/colours.h"
#include "core/label_format.h"
#include "core/program_state.h"
#include "labels/label_lines.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

constexpr int kTop = 1;
constexpr int kLeft = 29;
constexpr int kDoubleBorder = 2;
constexpr int kWindowWidths[5] = {23, 28, 33, 38, 48};
constexpr int kLabelTextColumn = 1;
constexpr int kCardTextColumn = 6;
constexpr int kExtensionOffset = 16;  // "Ext:" stands this far right of the text column
constexpr char kBlock = '\xDB';

// A label width code outside 0-4 (a damaged setting) is drawn as the nearest width.
int window_width(int width_code) {
    if (width_code < 0) width_code = 0;
    if (width_code > 4) width_code = 4;
    return kWindowWidths[width_code];
}

const char* title_of(const LabelFormat& format) {
    if (format.lines_per_label != kRotaryCard) return " TEST LABEL ";
    return format.width_code == 4 ? " 3x5\" ROTARY FILE CARD " : " 2x4\" ROTARY FILE CARD ";
}

void put_text(Window* window, int row, int column, const char* text) {
    if (window_goto(row, column) == 0) window_puts(window, text);
}

// The bottom outline of a rotary card in full blocks: three, blanks, three; then one, blanks,
// one, one column further in and two blanks wider.
void draw_card_outline(Window* window, int width_code) {
    const bool large = width_code == 4;
    const int column = large ? 10 : 8;
    const int gap = large ? 24 : 16;
    const std::string top = std::string(3, kBlock) + std::string(gap, ' ') + std::string(3, kBlock);
    const std::string bottom = kBlock + std::string(gap + 2, ' ') + kBlock;
    put_text(window, 11, column, top.c_str());
    put_text(window, 12, column + 1, bottom.c_str());
}

void draw_label(Window* window, const LabelFormat& format) {
    const bool card = format.lines_per_label == kRotaryCard;
    const int text_column = card ? kCardTextColumn : kLabelTextColumn;
    std::vector<LabelLine> lines;
    compose_label(app().working_record, format, LabelVariant::kTestLabel, lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i);
        const LabelLine& line = lines[i];
        const int column = line.field == kLabelNotes ? kLabelTextColumn : text_column;
        put_text(window, row, column, line.text.c_str());
        if (!line.extension.empty())
            put_text(window, row, text_column + kExtensionOffset, line.extension.c_str());
    }
    if (card) draw_card_outline(window, format.width_code);
}

void test_label_from_menu() {
    int key = 0;
    show_test_label(key);
}

}  // namespace

int show_test_label(int& key) {
    const LabelFormat& format = label_format();
    const ColourScheme& c = colours();
    const int rows = label_line_budget(format, LabelVariant::kTestLabel);
    const OpenWindow window(
        window_open({.top = kTop,
                     .left = kLeft,
                     .rows = rows,
                     .columns = window_width(format.width_code),
                     .text_foreground = c.setting_prompts,
                     .text_background = c.screen_background,
                     .border_style = kDoubleBorder,
                     .border_foreground = c.box_borders,
                     .border_background = c.screen_background,
                     .top_title = {title_of(format), c.box_borders, c.screen_background}}));
    if (window) draw_label(window.get(), format);
    return read_key(key);
}

void test_label_install() { menu_hooks().test_label = test_label_from_menu; }
