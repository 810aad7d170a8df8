// vCard files (2.1, 3.0 and 4.0, as address books and phones write them) read card by card
// into the texts of a contact.
//
// Always true of a card:
//  1. Its lines are unfolded first: a line starting with a blank or a tab continues the one
//     before; in a 2.1 quoted-printable value a line ending in "=" continues on the next.
//  2. N gives Last and First; without N, FN gives them (split at its last blank); ORG's first
//     part gives Company; of the ADRs the work one comes before the others (the one marked
//     preferred next); its street gives Address1 (and Address2 from its second line, or from
//     the extended address), locality City, region State, postal code Zip; the first TEL
//     (work before others) gives Phone #1 with an extension written in it, the next Phone #2;
//     NOTE gives Notes; X-PENROSTER-KEY the Key.
//  3. Values are unescaped (\n, \, \; \\) and decoded (quoted-printable, base64 is left out),
//     in the CHARSET a 2.1 property names or else in the file's code page, into code page 437;
//     a character with no PC form is counted.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "transfer/code_pages.h"
#include "transfer/contact_values.h"

class VcardReader {
public:
    explicit VcardReader(TextCharset file_charset) : charset_(file_charset) {}
    // Feeds the next line of the file (without its line end). 1 when a card ended with it,
    // its texts in `out`; 0 otherwise.
    int feed(std::string_view line, ContactTexts& out);
    // 1 when the file ended inside a card (then its texts are in `out`), 0 otherwise.
    int finish(ContactTexts& out);
    long unconverted() const { return unconverted_; }
    // The line on which the last card returned began.
    long card_line() const { return card_line_; }

private:
    void take_property(const std::string& line);
    void end_card(ContactTexts& out);
    TextCharset charset_;
    bool in_card_ = false;
    bool continues_qp_ = false;  // the last line ended in a soft line break
    std::string pending_;        // the property being unfolded
    std::vector<std::string> properties_;
    long line_ = 0, card_start_ = 0, card_line_ = 0;
    long unconverted_ = 0;
};

// True when the line begins a vCard ("BEGIN:VCARD", any case).
bool vcard_begins(std::string_view line);
