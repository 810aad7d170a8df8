// The values of a delimited line (CSV as spreadsheets write it, and the program's mail-merge
// and delimited files) and the separator a file uses.
//
// A value in double quotes runs to its closing quote, a doubled quote inside standing for one
// and separators kept; characters between the closing quote and the separator belong to the
// value (as the program's own import has always read them). Any other value runs to the
// separator.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The separator of a file, from its first line: the comma, or ";" or a tab when the line holds
// no comma outside double quotes but holds one of those (";" before the tab).
char find_separator(std::string_view first_line);

// The values of `line`, separated by `separator`, into `values` (emptied first). An empty line
// has one empty value; a line ending in a separator has an empty last value.
void split_values(std::string_view line, char separator, std::vector<std::string>& values);

// The separator as the program names it in what it prints: "comma", "semicolon", "tab".
const char* separator_label(char separator);
