// The program's menus on the light-bar menu of the toolkit.
#include "core/program_menu.h"

#include "core/colours.h"
#include "tui/menu.h"

int program_menu(const char* const* items, int count, const char* title, const HelpTopic& help) {
    const ColourScheme& c = colours();
    return menu_bar(22, 2, items, count, c.menu_foreground, c.menu_background, 0, c.menu_foreground,
                    c.menu_background, 15, 1, title, &help);
}
