// The query mode, penroster --query TEXT LIST: the contacts of a list whose Last name, Company
// or Key starts with TEXT, printed for a script in UTF-8, without the terminal and without
// writing anything. The program's directory (dos::set_home) is set by the caller.
//
//   --format=tab      "Last\tFirst\tCompany\tPhone #1\tCity\tState\tZip", then one line a
//                     contact with those fields (a table with no rows when none matched)
//   --format=address  each contact's address block: the lines of its label as the label
//                     format of PRX.CFG composes them for print, empty lines left out, a
//                     blank line between two blocks (nothing when none matched)
//
// Exit status: 0 when any contact matched, 1 when none did, 2 for a list that does not exist or
// cannot be read (one line on `err`, nothing on `out`), 64 for a TEXT that is not UTF-8, 74
// when `out` cannot take the text.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/mailing_list.h"
#include "shell/command_line.h"

constexpr int kQueryMatched = 0;
constexpr int kQueryNoMatch = 1;
constexpr int kQueryNoList = 2;

// A field of a record as the command line's modes print it: its text, in UTF-8.
std::string field_utf8(const uint8_t* record, FieldSlot slot);

// The one line a list that cannot be read gets, by the record manager's status
// ("CLIENTS: no such list in /home/ann/.local/share/penroster").
std::string unreadable_line(const std::string& name, int status);

// The label format PRX.CFG holds, read as the full-screen program reads it at start-up: a
// file that is missing or does not read whole gives the built-in settings (and, unlike the
// full-screen program, is not written back).
void load_label_format();

// Runs the query of `line` (action kQuery). `home_error`, when not empty, says why the
// program's directory could not be found: then no list exists.
int run_query(const CommandLine& line, const std::string& home_error, std::FILE* out,
              std::FILE* err);
