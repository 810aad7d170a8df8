// The memo editor: memo after memo to the person of the working record, each a Subject and
// up to 50 lines of 75 characters typed through the field input, saved, cleared, printed or
// replaced by an old memo from the memo list, until the user quits.
//
// Invariants while it runs:
//  1. The text area shows lines top .. top + 19 with top = line - (row - 3), 0 <= top <= 30.
//  2. The memo file is open and the memo list built from the editor's start to its end; both
//     are given back when it ends, and when a run ends inside it.
//  3. The command keys and help are the editor's (the MEMOS topic) while it runs; the screen
//     around it has its own back when it ends.
#pragma once

// Runs the editor from entry to exit; always 1.
int memo_editor();
// One edit pass of the memo in the memo buffer; the continue flag.
int memo_edit_pass();
