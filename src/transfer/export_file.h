// Export: the open mailing list written to a text file for other programs, as SDF (every field
// in fixed columns), mail-merge, delimited or ASCII (the fields chosen on the Design screen).
#pragma once

// The EXPORT sub-menu of Utilities: SDF, MailMerge, Delimited, Ascii; the choice runs
// export_file with its number. Escape returns.
void export_menu();
// Runs an export in format 0-3. SDF first asks whether to take the entire list or the records
// of one Key, Company or Zip Code value.
void export_file(int format);
// The SDF records with one value of the index (1 Key, 2 Company, 3 Zip Code), into the export
// file opened by export_file.
struct ExportFile;
void export_sdf_by_key(ExportFile& file, int index);
