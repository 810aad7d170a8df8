// UTF-8 validation and conversion to and from code page 437.
#include "transfer/utf8_text.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace {

constexpr char kNoForm = '?';

// The UTF-8 form of every code page 437 byte from 80h, built once.
struct Cp437Utf8 {
    std::array<std::array<char, 4>, 128> bytes{};
    std::array<uint8_t, 128> length{};
    Cp437Utf8() {
        for (int code = 0x80; code < 0x100; ++code) {
            const char32_t c = machine::cp437_to_unicode(static_cast<uint8_t>(code));
            auto& b = bytes[static_cast<size_t>(code - 0x80)];
            uint8_t n = 0;
            if (c < 0x800) {
                b[n++] = static_cast<char>(0xC0 | (c >> 6));
            } else {
                b[n++] = static_cast<char>(0xE0 | (c >> 12));
                b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            b[n++] = static_cast<char>(0x80 | (c & 0x3F));
            length[static_cast<size_t>(code - 0x80)] = n;
        }
    }
};

const Cp437Utf8& cp437_utf8() {
    static const Cp437Utf8 table;
    return table;
}

// The length of the sequence a lead byte starts (0 for a byte that cannot start one) and the
// range its second byte must fall in.
int sequence_length(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above 10FFFFh
        return 4;
    }
    return 0;
}

}  // namespace

void Utf8Check::feed(std::string_view bytes) {
    for (const char ch : bytes) {
        if (!valid_) return;
        const auto c = static_cast<unsigned char>(ch);
        if (pending_ > 0) {
            if (c < low_ || c > high_) {
                valid_ = false;
                return;
            }
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        if (c < 0x80) continue;
        non_ascii_ = true;
        const int length = sequence_length(c, low_, high_);
        if (length == 0) {
            valid_ = false;
            return;
        }
        pending_ = length - 1;
    }
}

size_t utf8_to_cp437(std::string_view text, std::string& out) {
    size_t unconverted = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        unsigned char low = 0, high = 0;
        const int length = sequence_length(c, low, high);
        char32_t code = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        int k = 1;
        for (; k < length && i + static_cast<size_t>(k) < text.size(); ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if (next < low || next > high) break;
            code = (code << 6) | (next & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        if (length == 0 || k < length) {  // not a whole sequence: one byte without a form
            out.push_back(kNoForm);
            ++unconverted;
            ++i;
            continue;
        }
        const int cp437 = code < 0x80 ? -1 : machine::cp437_from_unicode(code);
        if (cp437 < 0) {
            out.push_back(kNoForm);
            ++unconverted;
        } else {
            out.push_back(static_cast<char>(cp437));
        }
        i += static_cast<size_t>(length);
    }
    return unconverted;
}

void cp437_to_utf8(std::string_view text, std::string& out) {
    const Cp437Utf8& table = cp437_utf8();
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            const size_t k = c - 0x80u;
            out.append(table.bytes[k].data(), table.length[k]);
        }
    }
}
