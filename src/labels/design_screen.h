// The Design screen (main menu Design, also in raw mode): the label fields, labels across,
// label width, lines per label and the ad line, with the test label of the working record
// redrawn after every key.
#pragma once

// Runs the screen until Escape, then refreshes the status panel's ACROSS, WIDTH and LINES.
// Returns 1.
int design_screen();
