// The test label: the working record laid out in the current label format, in a window at the
// top right of the screen. The Design screen shows it on every turn; F2 shows it from any menu.
#pragma once

// Draws the test label, waits for one key, closes the window and returns what read_key gave:
// 1 with the scan code of an extended key, 0 with the character otherwise. When the window
// cannot be opened the key is still read.
int show_test_label(int& key);

// Fills the light-bar menu's F2 hook with the test label (the key that removes it is not
// passed on). Start-up calls it once.
void test_label_install();
