// The main screen: the status panel (rows 0-3) and the record panel frame (rows 7-18). The
// value slots of the status panel are core's (core/status_panel.h); start-up installs
// main_screen_redraw there as the whole-screen redraw every full-screen function calls.
#pragma once

void draw_main_screen();
// Redraws the whole main screen with every value: after full-screen functions (Memos, Colors).
void main_screen_redraw();
