// The memo screens' two small boxes: the yes/no confirmation and the notice; and the guard that
// keeps the editor's commands out of a question asked in the middle of one of them.
#pragma once
#include "tui/screen_keys.h"

// Asks the question in the blue box at rows 18-20 with an answer that starts as N: 1 when the
// user answered Y or y, 0 for N, n or any other key that ends the answer (an arrow, PgUp, PgDn,
// a function key). Enter, Escape and other keys only beep; F1 shows the MEMOS help.
int memo_confirm(const char* question);
// Shows the message in the black PRESS A KEY box at rows 12-14 until a key is pressed.
void memo_notice(const char* message);

// While one of these lives, the field input has no command keys and F1 still shows the memo
// screen's help: a question asked during a memo command (a confirmation, the printer's retry
// question) cannot start another command. The editor's keys come back when it ends.
class MemoCommandsHeld {
public:
    MemoCommandsHeld() : keys_(nullptr) {}

private:
    ScreenKeys keys_;
};
