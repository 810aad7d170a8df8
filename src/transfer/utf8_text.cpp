// UTF-8 validation and conversion to and from code page 437, on the platform's UTF-8 codec.
#include "transfer/utf8_text.h"

#include <cstdint>

#include "platform/host/cp437.h"
#include "platform/host/utf8.h"

namespace {

// Tells how a text file is encoded and converts between Unicode text and code page 437.
// byte_order_mark looks at the first bytes and Utf8Check validates the rest; Utf16Decoder produces
// UTF-8, the form utf8_to_cp437 takes. The two classes carry state from one feed to the next, so
// pieces may be cut anywhere. utf8_to_cp437 carries none and must be given whole sequences.
constexpr char kNoForm = '?';

// The range a lead byte allows its second byte: no overlong forms, no surrogates, nothing
// above 10FFFFh.
void second_byte_range(unsigned char lead, unsigned char& low, unsigned char& high) {
    // E0 followed by less than A0 would encode a value below 800h, and F0 followed by less than 90
    // one below 10000h, both overlong.
    low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // ED A0 would begin the surrogates at D800h, and F4 90 would be 110000h.
    high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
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
            // Only the second byte's range depends on the lead; later ones take the full 80h-BFh.
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        if (c < 0x80) continue;
        non_ascii_ = true;
        const size_t length = machine::utf8_length(c);
        if (length == 0) {
            valid_ = false;
            return;
        }
        second_byte_range(c, low_, high_);
        // The lead itself is consumed: E2 82 AC leaves two pending after E2.
        pending_ = static_cast<int>(length) - 1;
    }
}

size_t utf8_to_cp437(std::string_view text, std::string& out) {
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    size_t unconverted = 0;
    for (size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            out.push_back(static_cast<char>(b[i++]));
            continue;
        }
        const size_t length = machine::utf8_length(b[i]);
        char32_t c = 0;
        bool incomplete = false;
        // Counted as unconverted in advance and taken back only when a code is found, so both
        // failure paths are counted.
        ++unconverted;
        if (length == 0 || !machine::utf8_decode(b + i, n - i, length, c, incomplete)) {
            out.push_back(kNoForm);  // not a whole sequence: one byte without a form
            // Only one byte is skipped, so a good character after a broken lead survives: E2 41
            // gives "?" and then "A".
            ++i;
            continue;
        }
        i += length;
        const int code = machine::cp437_from_unicode(c);
        if (code < 0) {
            out.push_back(kNoForm);
        } else {
            out.push_back(static_cast<char>(code));
            --unconverted;
        }
    }
    return unconverted;
}

void cp437_to_utf8(std::string_view text, std::string& out) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) out.push_back(ch);
        else machine::utf8_append(out, machine::cp437_to_unicode(c));
    }
}

ByteOrderMark byte_order_mark(std::string_view start) {
    // A start shorter than the mark simply compares unequal, so short and empty files are fine
    // here.
    if (start.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        return ByteOrderMark::Utf8;
    if (start.substr(0, kUtf16LeByteOrderMark.size()) == kUtf16LeByteOrderMark)
        return ByteOrderMark::Utf16Le;
    if (start.substr(0, kUtf16BeByteOrderMark.size()) == kUtf16BeByteOrderMark)
        return ByteOrderMark::Utf16Be;
    return ByteOrderMark::None;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

void Utf16Decoder::unit(char32_t u, std::string& out) {
    if (high_ != 0) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
            // D83D DE00 gives 10000h + (3Dh << 10) + 200h = 1F600h.
            machine::utf8_append(out, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
            high_ = 0;
            return;
        }
        // The waiting half is lost, but the unit in hand is still handled below and may itself be
        // a new high surrogate.
        machine::utf8_append(out, kReplacement);
        high_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) high_ = u;
    else if (u >= 0xDC00 && u <= 0xDFFF) machine::utf8_append(out, kReplacement);
    else machine::utf8_append(out, u);
}

void Utf16Decoder::feed(std::string_view bytes, std::string& out) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // -1 means no byte is waiting, since 0 is a valid first byte.
        if (odd_byte_ < 0) {
            odd_byte_ = c;
            continue;
        }
        const auto first = static_cast<char32_t>(odd_byte_);
        odd_byte_ = -1;
        unit(big_endian_ ? (first << 8) | c : first | (static_cast<char32_t>(c) << 8), out);
    }
}

void Utf16Decoder::finish(std::string& out) {
    // One U+FFFD stands for the whole remainder, even when a high surrogate and an odd byte are
    // both left. The reset prevents a second call from adding another.
    if (high_ != 0 || odd_byte_ >= 0) machine::utf8_append(out, kReplacement);
    high_ = 0;
    odd_byte_ = -1;
}
