// The help display: a topic in a double-bordered window across the top of the screen, the
// highlight markup, and the F1 commands of the field input engine and the light-bar menu.
#include "core/help.h"

#include "core/colours.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {
constexpr int kPlainColour = 7;       // light grey
constexpr int kPercentColour = 15;    // bright white, after '%'
constexpr int kAmpersandColour = 11;  // light cyan, after '&'
constexpr int kHelpBackground = 0;    // black
constexpr int kHelpColumns = 78;      // inside columns of the help window
constexpr int kDoubleBorder = 2;

// The last screen column help_line may write: the right edge of the top window's interior, or
// the screen's last column when no window is open.
int last_writable_column() {
    const Window* window = window_top();
    if (window == nullptr) {
        const int columns = video_state().columns;
        return (columns > 0 ? columns : 80) - 1;
    }
    const int border = window->border_style > 0 ? 1 : 0;
    return window->left + window->outer_width - border - 1;
}
}  // namespace

void help_line(const char* text) {
    int row = 0, column = 0;
    get_cursor(row, column);
    const int last_column = last_writable_column();
    const char* c = text;
    while (*c != '\0' && column <= last_column) {
        if (*c == '%' || *c == '&') {
            const int colour = *c == '%' ? kPercentColour : kAmpersandColour;
            if (c[1] == '\0') break;  // a marker without its digit ends the line
            int count = c[1] - '0';
            c += 2;
            for (; count > 0 && *c != '\0' && column <= last_column; --count, ++c, ++column)
                put_cell_advance(static_cast<unsigned char>(*c), colour, kHelpBackground);
            continue;
        }
        put_cell_advance(static_cast<unsigned char>(*c), kPlainColour, kHelpBackground);
        ++c;
        ++column;
    }
}

Window* help_show(const HelpTopic* topic, int wait) {
    if (topic == nullptr) return nullptr;
    int row = 0, column = 0;
    get_cursor(row, column);
    int lines = topic->line_count;
    if (lines < 1) lines = 1;
    if (lines > kHelpMaxLines) lines = kHelpMaxLines;

    const ColourScheme& scheme = colours();
    Window* window =
        window_open({.top = 0,
                     .left = 0,
                     .rows = lines,
                     .columns = kHelpColumns,
                     .text_foreground = kPlainColour,
                     .text_background = kHelpBackground,
                     .border_style = kDoubleBorder,
                     .border_foreground = scheme.box_borders,
                     .border_background = kHelpBackground,
                     .top_title = {topic->title, scheme.field_names, kHelpBackground}});
    if (window != nullptr) {
        for (int i = 0; i < topic->line_count && i < lines; ++i) {
            window_goto(i, 1);
            help_line(topic->lines[i]);
        }
    }
    if (wait == 0) return window;

    {
        const OpenWindow shown(window);
        int key = 0;
        read_key(key);
    }
    set_cursor(row, column);
    return nullptr;
}

int help_key(int key) {
    (void)key;
    const HelpTopic* topic = screen_help_topic();
    if (topic != nullptr) help_show(topic, 1);
    return 0;
}

void help_menu_hook(const HelpTopic* topic) {
    if (topic != nullptr) help_show(topic, 1);
}

void help_install() {
    field_help_install(help_key);
    menu_hooks().help = help_menu_hook;
}
