// The frame of the main screen, drawn in the colour scheme as it stands: the status panel
// (rows 0-3: its single-line border and bars, captions and key hints) and the record panel's
// double-line frame (rows 7-18) with the thirteen captions. The shell draws the main screen
// with these; the Colours screen draws the same border rows lower down as its model.
//
// Lines are in Box Borders, captions in Setting Prompts, all on the Screen Background; the
// record panel's frame is in Box Borders and its captions in Field Names, both on black.
#pragma once

// One border row of the status panel from column 1 to column 78: "┌──┬──┬──┬──┐" when top,
// "└──┴──┴──┴──┘" otherwise, its four sections 24, 12, 15 and 22 cells wide.
void draw_status_border(int row, bool top);
// One border row of the record panel's frame, columns 12-69: "╔══╗" when top, else "╚══╝".
void draw_record_frame_border(int row, bool top);

// The status panel with its captions and key hints, without any values.
void draw_status_panel();
// The record panel's frame with the field captions, the value cells blank.
void draw_record_panel_frame();
