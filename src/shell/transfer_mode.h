// The import and export modes, for scripts: penroster --import FILE LIST adds the contacts of a
// file to a list (created when it does not exist), penroster --export LIST [-o FILE] writes a
// list to a file, a directory of vCards or standard output; without the terminal. The program's
// directory (dos::set_home) and the store are set by the caller.
//
// What they print: --import a report on standard output (the contacts added, the values cut,
// the characters without a PC form, the duplicates left out, the lines refused); with
// --dry-run the format, separator, code page, column mapping and the first five contacts as
// they would be stored, and nothing changes. Each refused line, a list held by another run
// and the failures go to standard error; while a long job runs and standard error is a
// terminal, a progress line stands there.
//
// Exit status: 0 when every contact was stored (or exported), 1 when some lines were refused
// or not stored (an export: the list holds no contact), 2 when the list or the file cannot be
// read, opened or created, 64 for a usage error (a --charset that names no code page, a file
// that is not a mailing-list file name), 74 when the output cannot be written.
#pragma once
#include <cstdio>
#include <string>

#include "shell/command_line.h"

int run_import(const CommandLine& line, std::FILE* out, std::FILE* err);
int run_export(const CommandLine& line, std::FILE* out, std::FILE* err);
