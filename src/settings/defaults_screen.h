// The Defaults screen: the seven default fields F3 copies into the record form, the memo
// originator (five fields of the default record) and the two printer options of the memo
// printout, edited over the DEFAULT SETTINGS help topic as the screen's frame.
//
//   ITEM  VALUE                       ROW  COLUMN  WIDTH
//    0    Company                       2      42     30
//    1    Address 1                     3      42     25
//    2    Address 2                     4      42     25
//    3    City                          5      42     20
//    4    State                         6      42      2
//    5    Zip ("99999-9999")            6      52     10
//    6    Key                           7      42      6
//    7    Last name (originator)       11      42     15
//    8    First name (originator)      12      42     10
//    9    Notes: the department        13      42     15 (only its first 15 characters)
//   10    Phone #1 ("(XXX) 999-9999")  14      42     14
//   11    Ext                          14      62      4
//   12    Epson option                 17      60      1 (Y, N, or blank for 0)
//   13    memo-heading option          18      60      1
//
// Invariants:
//   1. Edits go straight into the default record and the printer options; the file changes
//      only on PgDn.
//   2. No field is edited or written beyond its slot; after each visit the slot's bytes after
//      the text are zero.
//   3. Escape leaves with the settings of the file, or, when the file cannot be read whole,
//      with the default record and printer options the screen was entered with.
//   4. When the screen returns, its window is closed; the main screen is drawn again only when
//      the colours or the label numbers it shows have changed (Escape or PgUp read the file).
#pragma once

constexpr int kDefaultsItemCount = 14;

// The whole screen, from drawing to leaving; always 1.
int defaults_screen();

// Writes all fourteen values at their places, blue on light grey.
void defaults_show();
