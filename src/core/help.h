// The help display: help topics in highlight markup, shown in a window across the top of the
// screen, and the F1 commands of the field input engine and the light-bar menu.
//
// Highlight markup: inside a line, '%' or '&' followed by one digit n shows the next n
// characters highlighted (bright white 15 after '%', light cyan 11 after '&'); the marker and
// its digit are not shown. Every other character is light grey (7). All on black.
//
// Invariants:
//   1. A topic has 1-20 lines; the line slots beyond its line count are never read.
//   2. Every title carries a leading and a trailing blank (" MEMOS ") and fits 20 characters.
//   3. help_line never writes past the right edge of the top window's interior (past column 79
//      when no window is open), and never reads past a line's terminating NUL.
#pragma once
#include <cstdint>

struct Window;

constexpr int kHelpMaxLines = 20;
constexpr int kHelpTitleSize = 21;  // 20 characters and the NUL

struct HelpTopic {
    int16_t line_count;
    char title[kHelpTitleSize];
    const char* lines[kHelpMaxLines];
};

// wait = 1: shows the topic, waits for any key, closes the window, puts the cursor back and
// returns null. wait = 0: shows the topic and returns the open window (null when it could not
// be opened); the caller closes it with window_close.
Window* help_show(const HelpTopic* topic, int wait);

// Writes one line of markup at the cursor in the colours of the markup.
void help_line(const char* text);

// The F1 command of the field input engine: shows the help topic of the screen the field is in
// (screen_help_topic, tui/screen_keys.h) and waits for a key; outside every screen it shows
// nothing. Returns 0: the field then just goes on.
int help_key(int key);

// The F1 hook of the light-bar menu: shows the menu's topic and waits for a key.
void help_menu_hook(const HelpTopic* topic);

// Installs the F1 commands: the field input's help command and menu_hooks().help. Start-up calls it
// once before the first menu or field.
void help_install();
