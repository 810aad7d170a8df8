// The configuration file PRX.CFG: the settings that survive from one run to the next, read
// and written whole (the default record, the label format, the colour scheme, the printer
// options). The file is always opened by its bare name in the program's directory.
//
// The file is a DOS text file (CR LF; read back with CR LF or LF) of 18 lines:
//   LINE  WRITTEN AS        CONTENT (longest text read back)
//    1    "%s\n"            Company (30)
//    2    "%s\n"            Address 1 (25)
//    3    "%s\n"            Address 2 (25)
//    4    "%s\n"            City (20)
//    5    "%s\n"            State (2)
//    6    "%s\n"            Zip (10)
//    7    "%s\n"            Key (6)
//    8    "%s\n"            Last name of the memo originator (15)
//    9    "%s\n"            First name of the memo originator (10)
//   10    "%s\n"            Phone #1: the memo originator's phone (14)
//   11    "%s\n"            Ext: the memo originator's extension (4)
//   12    "%s\n"            Notes: the memo originator's department (15)
//   13    ten times "%d "   the ten label field flags in list order (the line ends in a blank)
//   14    "\n%d %d %d\n"    labels across, lines per label, label width code
//   15    "%d %d\n"         menu foreground, menu background
//   16    "%d %d %d %d\n"   screen foreground, screen background, field names, box borders
//   17    "%d %d %d\n"      setting prompts, settings, memo background
//   18    "%d %d\n"         Epson option, memo-heading option
// The numbers are read in five groups (10, 3, 2, 4 and 5 numbers, the last spanning lines 17
// and 18), each skipping any white space, so only their count and order matter.
//
// Invariants:
//   1. A file config_write wrote always reads back: every text line is written within its
//      limit, and the numbers in memory are inside the ranges the reader accepts.
//   2. config_write never leaves a half-written PRX.CFG: the new file replaces the old one
//      only when it was written whole.
//   3. The reader accepts a number only inside its range (labels across 1-5, lines per label
//      1-7 and the width code as the label design allows, foreground colours 0-31, background
//      colours 0-7, the flags and printer options as 16-bit numbers); any other number fails
//      the read like a missing one.
#pragma once

constexpr const char* kConfigFileName = "PRX.CFG";

// Reads PRX.CFG into the settings as it goes: 1 when the whole file was read and every group
// of numbers was complete and in range, 0 otherwise (then the settings read before the
// failure have been replaced). A missing file changes nothing. Shows no message.
int config_read();

// Writes all 18 lines from the current settings. When the file cannot be written, shows
// message 56 and keeps the old file; the settings in memory are unchanged.
void config_write();

// Puts the built-in value into every stored setting (the ad line is left as it is).
void config_defaults();

// A re-read after start-up (PgUp, Escape in the Colours or Defaults screens): reads into a
// copy of all four groups and applies it only when the whole read succeeded. 1 when applied,
// 0 when nothing changed.
int config_reload();
