// The one wiring place of the program: every call that runs up the layers (a lower layer calling
// a function of a layer above it through a pointer) is installed here, so the includes still run
// down and a newcomer finds every such road in one list.
#pragma once

// Installs every upward hook: F1's help display (core), the menus' record steps (lists), the
// test label on F2 (labels), PRX.CFG's writing and reloading for the Design screen (settings),
// the main screen's redraw (shell), the memo file's life beside its list's and the memo state's
// part of the one reset (memo). Start-up calls it, and so does every test fixture of a started
// program; calling it again changes nothing.
void program_hooks_install();
