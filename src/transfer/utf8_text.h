// Text files from today's programs: UTF-8 detection and conversion to and from code page 437.
//
// A file is read as UTF-8 when it starts with the byte-order mark, or when all of it is valid
// UTF-8 and some of it is not plain ASCII; any other file is code page 437. Code page 437 text
// with letters or box characters is not valid UTF-8 as a whole (its letters 80h-A5h stand alone
// where UTF-8 needs a lead byte before them), so it is never taken for UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

// The byte-order mark a file starts with, if any.
enum class ByteOrderMark { None, Utf8, Utf16Le, Utf16Be };
ByteOrderMark byte_order_mark(std::string_view start);

// UTF-16 text fed in pieces of any size (a code unit or a surrogate pair may be split between
// two pieces) appended to `out` as UTF-8. A surrogate without its other half becomes U+FFFD,
// which code page 437 has no form for.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
    void feed(std::string_view bytes, std::string& out);
    // The end of the text: a half code unit or a lone high surrogate left over becomes U+FFFD.
    void finish(std::string& out);

private:
    void unit(char32_t u, std::string& out);
    bool big_endian_;
    int odd_byte_ = -1;  // the first byte of a code unit whose second is still to come
    char32_t high_ = 0;  // a high surrogate waiting for its low one
};

// Validates UTF-8 fed in pieces of any size (a sequence may be split between two pieces).
// Overlong forms, surrogates and code points above 10FFFFh are not valid.
class Utf8Check {
public:
    void feed(std::string_view bytes);
    // The whole text fed so far is valid UTF-8 and ends on a character boundary.
    bool valid() const { return valid_ && pending_ == 0; }
    // A byte fed so far broke UTF-8 (a sequence cut at the end of the last piece does not).
    bool broken() const { return !valid_; }
    bool non_ascii() const { return non_ascii_; }

private:
    bool valid_ = true;
    bool non_ascii_ = false;
    int pending_ = 0;                         // continuation bytes still to come
    unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
};

// Appends the code page 437 form of UTF-8 text to `out`. A character code page 437 has no code
// for (and any byte that does not start a valid sequence) becomes "?"; the result is how many.
// Characters below 80h stay the bytes they are.
size_t utf8_to_cp437(std::string_view text, std::string& out);

// Appends the UTF-8 form of code page 437 text to `out`: bytes below 80h as they are, the others
// as their characters.
void cp437_to_utf8(std::string_view text, std::string& out);
