// The character set of the text files the program reads and writes for other programs (the
// export and import files), as PENROSTER_CHARSET names it: code page 437, as the PC writes
// them, unless it says otherwise.
#pragma once
#include <string>

namespace machine {

// The code pages a text file can be in. kAuto: an import finds out (UTF-8 or code page 437),
// an export of the PC's formats writes code page 437.
enum class TextCharset { kAuto, kUtf8, kWindows1252, kCp437 };

// The code page a name gives ("UTF-8", "utf8", "Windows-1252", "CP1252", "CP437", "IBM437",
// "auto", any case, dashes and underscores aside); false for a name that is none of them.
bool text_charset_from_name(const std::string& name, TextCharset& charset);

// PENROSTER_CHARSET, read at each call, so the setting in force when a file is read or written
// is the one that counts: kAuto when it is unset or empty. `valid` (when given) is false for a
// value that names no code page, which then counts as kAuto.
TextCharset text_files_charset(bool* valid = nullptr);

// True when PENROSTER_CHARSET asks for UTF-8.
inline bool text_files_utf8() { return text_files_charset() == TextCharset::kUtf8; }

}  // namespace machine
