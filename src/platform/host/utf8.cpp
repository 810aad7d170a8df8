// UTF-8 decoding and encoding, and texts converted between UTF-8 and code page 437.
#include "platform/host/utf8.h"

#include "platform/host/cp437.h"

namespace machine {

// Decodes and encodes UTF-8 one code point at a time, and builds on that the conversions to and
// from code page 437 and the escaping of text for a terminal. Decoding takes two steps: the lead
// byte gives the sequence length, with 0 for a byte that cannot start one, and utf8_decode then
// checks the remaining bytes and the value.
size_t utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    // F5 and above would encode values past 0x10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Needs at least one byte at b and a length of 1 to 4 from utf8_length. out is written only on
// success; incomplete is set when the bytes run out while all those present fit, as with E2 82 and
// n = 2.
bool utf8_decode(const uint8_t* b, size_t n, size_t length, char32_t& out, bool& incomplete) {
    incomplete = false;
    if (length == 1) {
        out = b[0];
        return true;
    }
    // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3
    // and 4. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t c = b[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= n) {
            incomplete = true;
            return false;
        }
        if ((b[i] & 0xC0) != 0x80) return false;
        c = (c << 6) | (b[i] & 0x3F);
    }
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as E0 80 80 for 0, and surrogates, which are not valid in
    // UTF-8.
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out = c;
    return true;
}

// The value is not checked, so the caller must pass a valid code point. 0xE9 becomes C3 A9.
void utf8_append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string cp437_text_to_utf8(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        utf8_append(out, cp437_to_unicode(static_cast<uint8_t>(text[i])));
    return out;
}

TextConversion cp437_text_from_utf8(const std::string& text, std::string& out) {
    out.clear();
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    bool unmapped = false;
    for (size_t i = 0; i < n;) {
        const size_t length = utf8_length(b[i]);
        char32_t c = 0;
        bool incomplete = false;
        if (length == 0 || !utf8_decode(b + i, n - i, length, c, incomplete))
            return TextConversion::Malformed;
        i += length;
        // Control characters, tab and line ends included, count as unmapped here; other ASCII maps
        // to itself.
        const int code = c < 0x20 || c == 0x7F ? -1
                         : c < 0x80            ? static_cast<int>(c)
                                               : cp437_from_unicode(c);
        // The loop goes on after an unmapped character, so malformed bytes later in the text still
        // decide the result.
        if (code < 0) unmapped = true;
        else out.push_back(static_cast<char>(code));
    }
    if (unmapped) {
        out.clear();
        return TextConversion::Unmapped;
    }
    return TextConversion::Converted;
}

std::string terminal_safe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](uint8_t byte) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    };
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const size_t length = utf8_length(b[i]);
        char32_t c = 0;
        bool incomplete = false;
        if (length == 0 || !utf8_decode(b + i, n - i, length, c, incomplete)) {
            // Only one byte is escaped before decoding resumes, so a valid character right after a
            // bad byte is kept.
            escape(b[i++]);
            continue;
        }
        // Covers 0x7F to 0x9F too, as some terminals obey those controls. Each byte of the
        // sequence is escaped: U+009B comes out as \xC2\x9B.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        for (size_t k = 0; k < length; ++k) {
            if (control) escape(b[i + k]);
            else out += static_cast<char>(b[i + k]);
        }
        i += length;
    }
    return out;
}

}  // namespace machine
