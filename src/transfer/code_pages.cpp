// Code page conversions of import and export files through Unicode.
#include "transfer/code_pages.h"

#include <cstdint>

#include "platform/host/cp437.h"
#include "platform/host/utf8.h"
#include "transfer/utf8_text.h"

namespace {

constexpr char kNoForm = '?';

// Windows-1252 80h-9Fh; 0 where the code page leaves a code unassigned. Every other code is
// the Unicode character of the same number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

char32_t windows1252_to_unicode(uint8_t code) {
    if (code >= 0x80 && code < 0xA0) return kWindows1252High[code - 0x80];
    return code;
}

int windows1252_from_unicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == c) return 0x80 + i;
    return -1;
}

// `text` appended to `out` in another single-byte code page sharing ASCII: each byte from 80h
// up becomes the code `to_other` gives it, or kNoForm where it gives -1. Returns how many had
// no form.
template <typename ToOther>
size_t recoded(std::string_view text, std::string& out, ToOther to_other) {
    size_t unconverted = 0;
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        const int code = c < 0x80 ? c : to_other(c);
        if (code < 0) {
            out.push_back(kNoForm);
            ++unconverted;
        } else {
            out.push_back(static_cast<char>(code));
        }
    }
    return unconverted;
}

}  // namespace

const char* charset_label(TextCharset charset) {
    switch (charset) {
        case TextCharset::kUtf8: return "UTF-8";
        case TextCharset::kWindows1252: return "Windows-1252";
        case TextCharset::kCp437: return "CP437";
        case TextCharset::kAuto: break;
    }
    return "auto";
}

TextCharset import_charset(TextCharset chosen, bool byte_order_mark, bool valid_utf8,
                           bool non_ascii) {
    if (chosen != TextCharset::kAuto) return chosen;
    return byte_order_mark || (valid_utf8 && non_ascii) ? TextCharset::kUtf8 : TextCharset::kCp437;
}

size_t text_to_cp437(TextCharset charset, std::string_view text, std::string& out) {
    if (charset == TextCharset::kUtf8) return utf8_to_cp437(text, out);
    if (charset != TextCharset::kWindows1252) {
        out.append(text);
        return 0;
    }
    return recoded(text, out, [](uint8_t c) {
        return machine::cp437_from_unicode(windows1252_to_unicode(c));
    });
}

size_t cp437_to_text(TextCharset charset, std::string_view text, std::string& out) {
    if (charset == TextCharset::kUtf8) {
        cp437_to_utf8(text, out);
        return 0;
    }
    if (charset != TextCharset::kWindows1252) {
        out.append(text);
        return 0;
    }
    return recoded(text, out, [](uint8_t c) {
        return windows1252_from_unicode(machine::cp437_to_unicode(c));
    });
}
