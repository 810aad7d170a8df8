// The colour scheme: nine program-wide colour numbers.
#pragma once

struct ColourScheme {
    int screen_foreground = 7;
    int screen_background = 0;
    int menu_foreground = 0;
    int menu_background = 3;
    int setting_prompts = 3;
    int settings = 2;
    int field_names = 15;
    int box_borders = 7;
    int memo_background = 1;
};

// Whether two schemes give every one of the nine colours the same number.
inline bool operator==(const ColourScheme& a, const ColourScheme& b) {
    return a.screen_foreground == b.screen_foreground &&
           a.screen_background == b.screen_background && a.menu_foreground == b.menu_foreground &&
           a.menu_background == b.menu_background && a.setting_prompts == b.setting_prompts &&
           a.settings == b.settings && a.field_names == b.field_names &&
           a.box_borders == b.box_borders && a.memo_background == b.memo_background;
}
inline bool operator!=(const ColourScheme& a, const ColourScheme& b) { return !(a == b); }

ColourScheme& colours();
void colours_reset();
