// Import: the lines of an SDF, mail-merge or delimited text file added to the open mailing list,
// one record a line; its own export files and the CSV files spreadsheets and address books
// write.
#pragma once

// The IMPORT sub-menu of Utilities: SDF, MailMerge, Delimited; the choice runs import_file with
// its number. Escape returns.
void import_menu();
// Runs an import in format 0-2 into the loaded list.
void import_file(int format);
