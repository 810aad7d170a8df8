// Standard-library file streams on DOS names. Text mode (no "b" in the mode) is DOS text mode:
// "\n" is written as CR LF, CR LF reads as "\n", and character 1Ah ends the data.
#pragma once
#include <cstdio>

namespace dos {
// fopen on a DOS name (see dos_names.h); null with errno set when the name is refused or the
// file cannot be opened.
FILE* dos_fopen(const char* name, const char* mode);
// Atomically replaces `name` with the finished temporary stream's contents: the writer of a
// file that must never be left half-written writes to dos_fopen_replacement(name) and then
// calls dos_fcommit. A failed write or commit keeps the old file; the result is 0 or -1, with
// errno the first failure's (ENOSPC for a full disk, whatever the clean-up met after it). A
// replacement closed with fclose instead is dropped, the old file kept. `mode` is "w" (text:
// each \n written as CR LF) or "wb" (the bytes as they are).
FILE* dos_fopen_replacement(const char* name, const char* mode = "w");
int dos_fcommit(FILE* stream, const char* name);
// Removes the replacements' temporary files in the program's directory that a process killed
// in the middle of one left behind (a temporary of a run still going stays): at start-up.
void remove_abandoned_temporaries();
}  // namespace dos
