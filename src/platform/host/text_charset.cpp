// PENROSTER_CHARSET: the one environment setting of the text files' character set.
#include "platform/host/text_charset.h"

#include <cctype>
#include <cstdlib>

namespace machine {

namespace {

// Turns a character set name into a TextCharset by folding its spelling and looking it up in a
// table of aliases. The environment setting goes through the same lookup, with kAuto standing in
// for an unset, empty or unknown value.
struct CharsetName {
    const char* name;  // upper case, without dashes and underscores
    TextCharset charset;
};

constexpr CharsetName kNames[] = {
    {"AUTO", TextCharset::kAuto},
    {"UTF8", TextCharset::kUtf8},
    {"WINDOWS1252", TextCharset::kWindows1252},
    {"CP1252", TextCharset::kWindows1252},
    {"CP437", TextCharset::kCp437},
    {"IBM437", TextCharset::kCp437},
    {"437", TextCharset::kCp437},
};

}  // namespace

bool text_charset_from_name(const std::string& name, TextCharset& charset) {
    std::string folded;
    // Folding must match the table's spelling: "Windows-1252" and "windows_1252" both become
    // "WINDOWS1252". Other characters, spaces included, stay and prevent a match.
    for (const char c : name)
        if (c != '-' && c != '_') folded.push_back(static_cast<char>(std::toupper(c)));
    for (const CharsetName& known : kNames)
        if (folded == known.name) {
            // charset is written only on a match, so a failed lookup leaves the caller's value
            // alone.
            charset = known.charset;
            return true;
        }
    return false;
}

TextCharset text_files_charset(bool* valid) {
    if (valid) *valid = true;
    const char* value = std::getenv("PENROSTER_CHARSET");
    TextCharset charset = TextCharset::kAuto;
    if (!value || !*value) return charset;
    if (!text_charset_from_name(value, charset)) {
        if (valid) *valid = false;
        return TextCharset::kAuto;
    }
    return charset;
}

}  // namespace machine
