// The program's menus: every one stands at row 22, column 2, in a single-line box in the menu
// colours, with the light bar bright white on blue, and shows its help topic on F1.
#pragma once
#include "core/help.h"

// The chosen item's index (0 .. count-1), or -1 for Escape (as menu_bar).
int program_menu(const char* const* items, int count, const char* title, const HelpTopic& help);
