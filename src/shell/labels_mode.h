// The label modes for scripts, without the terminal and without changing any list:
//
//   penroster --labels LIST [--sheet NAME] [--start N] [--key|--company|--zip VALUE]
//             [-o FILE.pdf] [--preview FILE.png]
//       the contacts of LIST (every one in Last name order, or those whose Key, Company or
//       Zip Code is VALUE, as the PRINT menu's Key, Company and Zip Code print them) as labels
//       on the sheet printer: the label lines the label format of PRX.CFG composes, on the
//       template and settings of SHEET.CFG and the environment, --sheet and --start over them;
//       the PDF written to FILE.pdf (replaced whole), the first page as a PNG image.
//   penroster --sheets
//       the label sheet templates, the built-in ones and those of SHEET.CFG.
//
// Exit status as the query mode's: 0 when labels were printed, 1 when no contact matched
// (nothing written), 2 for a list that does not exist or cannot be read, 64 for a usage error
// (a VALUE that is not UTF-8, a sheet no template has, a start past the sheet's labels, a
// settings file that does not read), 74 when the PDF or the image cannot be written.
#pragma once
#include <cstdio>
#include <string>

#include "shell/command_line.h"

int run_labels(const CommandLine& line, const std::string& home_error, std::FILE* out,
               std::FILE* err);
int run_sheets(std::FILE* out, std::FILE* err);
