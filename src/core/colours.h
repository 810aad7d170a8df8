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

ColourScheme& colours();
void colours_reset();
