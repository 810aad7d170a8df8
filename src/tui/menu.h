// The light-bar menu.
#pragma once

struct HelpTopic;

// What the menu calls while it waits. Each hook may be null (then the key does nothing).
struct MenuHooks {
    void (*help)(const HelpTopic* topic) = nullptr;  // F1: show the topic, wait, close
    void (*test_label)() = nullptr;                  // F2: show the test label, wait, remove
    int (*next_record)() = nullptr;                  // Down/PgDn: 1 when the end was reached
    int (*previous_record)() = nullptr;              // Up/PgUp: 1 when the start was reached
};
MenuHooks& menu_hooks();

int menu_bar(int row, int column, const char* const* items, int count, int foreground,
             int background, int border_style, int border_foreground, int border_background,
             int bar_foreground, int bar_background, const char* title, const HelpTopic* help);
