// The memo list window: the memos addressed to the current recipient, newest first, 15 to a
// page, with a light bar to reopen one (Enter), delete one (D) or go back (Escape).
//
// Invariants:
//  1. The page table holds the first entry of every page there is (a memo file another
//     program wrote may hold more than 300 memos for one name).
//  2. The bar never leaves its page: Up on the top row and Down on the bottom row do nothing.
#pragma once
#include "memo/memo_store.h"

// Runs the window until Enter, Escape, D or d, and returns that key; only called when the memo
// count is above 0. On return the memo buffer holds the memo picked with Enter (new-memo flag
// 0), or, after Escape, D or d, the memo that was being edited, untouched.
int memo_list_window();
// The light bar on one page (screen rows top..bottom, columns left..right), starting on the
// page's first entry; the key that ended it: Enter, Escape, D, d, PgUp or PgDn.
int memo_list_bar(int top, int left, int right, int bottom, MemoEntry* first);
