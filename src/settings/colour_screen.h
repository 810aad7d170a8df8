// The Colours screen: the nine colour numbers of the colour scheme, edited one at a time over
// a chart of the sixteen colours, with a model of the main screen drawn in the colours as they
// stand before each number is edited.
//
//   ROWS   WHAT
//   0-3    the colour chart: the two headings, the numbers 0-15, a sample "X" of each colour
//   5-10   the nine labelled numbers: foregrounds at column 35 ("%2d"), backgrounds at 63
//   12-24  the model: the status panel (13-15), the record panel's frame (17-19), the menu box
//          and the four keys of the screen (21-24)
//
// Invariants:
//   1. Every number changed goes straight into the program's colour scheme; the file changes
//      only on PgDn.
//   2. A number the screen leaves behind is inside its range: 0-15 for a foreground, 0-7 for
//      a background (a typed value above it is reduced modulo 16 or 8, one below 0 likewise
//      into the range).
//   3. Escape leaves with the colours of the file, or, when the file cannot be read whole,
//      with the colours the screen was entered with.
#pragma once

constexpr int kColourItemCount = 9;

// The whole screen, from drawing to leaving; always 1. The caller draws the main screen again
// afterwards in the colours now in force.
int colour_screen();

// Edits item 0-8 at its place, brings it into range, writes it again blue on light grey and
// returns the key that ended the input (-1 when no memory was left to edit it).
int colour_item(int item);

// Draws the model of the main screen (rows 12-24) in the colours as they stand.
void colour_model_draw();
