// Records into vCard cards.
#include "transfer/vcard_write.h"

#include <cctype>
#include <cstdio>

#include "core/mailing_list.h"
#include "transfer/utf8_text.h"

namespace {

// Builds one vCard as text from a record's fields. Field values are turned from code page 437 into
// UTF-8, escaped where they are free text, joined into a property and passed to put_line, which
// folds the line and ends it. vcard_uid works apart from this on the fields' unconverted bytes,
// and its result comes back in through write_vcard's uid argument. The two share no state; cards
// gather in the caller's string, one after another.
constexpr size_t kFoldAt = 75;  // bytes of a line before it folds

std::string utf8_field(const uint8_t* record, FieldSlot slot) {
    std::string out;
    cp437_to_utf8(field_string(record, slot), out);
    return out;
}

// A value's text with the characters vCard gives a meaning escaped.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ',' || c == ';') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Appends the property's line, folded: a line longer than 75 bytes goes on after CR LF and a
// blank, never inside a UTF-8 character.
void put_line(std::string& out, const std::string& line) {
    // A line of 150 bytes is written as 75, 74 and 1, the later pieces each after a blank. When
    // the byte at the cut is inside a character, the cut moves back to that character's start,
    // which takes at most three steps in valid UTF-8.
    size_t start = 0, length = kFoldAt;
    while (line.size() - start > length) {
        size_t cut = start + length;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line, start, cut - start);
        out.append("\r\n ");
        start = cut;
        length = kFoldAt - 1;  // the blank of the continuation counts
    }
    out.append(line, start, std::string::npos);
    out.append("\r\n");
}

uint64_t fnv1a(const std::string& text, uint64_t hash) {
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // the same name would hash differently from one platform to another.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// "(212) 555-0101" as a tel: URI ("tel:+1-212-555-0101"); empty for another form.
std::string tel_uri(const std::string& phone) {
    std::string digits;
    for (const char c : phone)
        if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    // One "(", three digits, ") ", three digits, "-" and four digits make 14 characters with 10
    // digits. Any other form gives an empty text, and write_vcard then writes the phone as plain
    // text.
    if (phone.size() != 14 || digits.size() != 10 || phone[0] != '(') return "";
    return "tel:+1-" + digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
}

std::string zip_text(std::string zip) {
    // The record's US form without its four digits ("14201-") is the five digits.
    if (zip.size() == 6 && zip.back() == '-') zip.pop_back();
    return zip;
}

}  // namespace

std::string vcard_uid(const uint8_t* record) {
    std::string identity;
    for (const FieldSlot slot : {kLast, kFirst, kCompany, kAddress1}) {
        identity += field_string(record, slot);
        // The separator keeps field borders in the hash, so "AB" with "C" and "A" with "BC"
        // differ. Changing it, or the order of the fields, would give existing contacts new UIDs.
        identity.push_back('\x01');
    }
    const uint64_t high = fnv1a(identity, 14695981039346656037ULL);
    const uint64_t low = fnv1a(identity + "penroster", 0x6c62272e07bb0142ULL);
    // The UUID takes 36 characters and a NUL. Its third group is a fixed 8 and 12 bits of high;
    // its fourth is 14 bits of low under the top bits 10, so it begins with 8, 9, a or b.
    char text[40];
    // The form of a UUID (version 8: one of its own making).
    std::snprintf(text, sizeof text, "%08x-%04x-8%03x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFF),
                  static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

void write_vcard(std::string& out, const uint8_t* record, int version, const std::string& uid) {
    const bool four = version == 4;
    const std::string last = utf8_field(record, kLast), first = utf8_field(record, kFirst);
    const std::string company = utf8_field(record, kCompany);
    put_line(out, "BEGIN:VCARD");
    put_line(out, four ? "VERSION:4.0" : "VERSION:3.0");
    put_line(out, "UID:" + std::string(four ? "urn:uuid:" : "") + uid);
    put_line(out, "N:" + escaped(last) + ";" + escaped(first) + ";;;");
    // The blank goes in only when both names are there, so a single name has none at its edge.
    std::string name = first.empty() ? last : last.empty() ? first : first + " " + last;
    if (name.empty()) name = company;
    put_line(out, "FN:" + escaped(name));
    if (!company.empty()) put_line(out, "ORG:" + escaped(company));
    const std::string address1 = utf8_field(record, kAddress1);
    const std::string address2 = utf8_field(record, kAddress2);
    const std::string city = utf8_field(record, kCity), state = utf8_field(record, kState);
    const std::string zip = zip_text(utf8_field(record, kZip));
    if (!(address1 + address2 + city + state + zip).empty()) {
        std::string street = escaped(address1);
        // The line break is added after escaping, or its backslash would be doubled and a reader
        // would see the letters instead of a second street line.
        if (!address2.empty()) street += "\\n" + escaped(address2);
        // The two empty components before the street are the post office box and the extended
        // address; the last ";" leaves the country empty, which makes seven.
        put_line(out, std::string(four ? "ADR;TYPE=work" : "ADR;TYPE=WORK") + ":;;" + street + ";" +
                          escaped(city) + ";" + escaped(state) + ";" + escaped(zip) + ";");
    }
    const std::string phone1 = utf8_field(record, kPhone1), ext = utf8_field(record, kExt);
    const std::string phone2 = utf8_field(record, kPhone2);
    auto put_phone = [&](const std::string& phone, const std::string& extension, bool work) {
        if (phone.empty()) return;
        if (four) {
            const std::string uri = tel_uri(phone);
            // The second phone carries its own mark, so that the reader puts it back in the same
            // field even when the record has no first phone.
            const char* type =
                work ? "TEL;TYPE=\"work,voice\"" : "TEL;TYPE=voice;X-PENROSTER-FIELD=PHONE2";
            if (!uri.empty())
                put_line(out, std::string(type) + ";VALUE=uri:" + uri +
                                  (extension.empty() ? "" : ";ext=" + extension));
            else
                put_line(out, std::string(type) + ";VALUE=text:" + escaped(phone) +
                                  (extension.empty() ? "" : " ext. " + escaped(extension)));
            return;
        }
        put_line(out, std::string(work ? "TEL;TYPE=WORK,VOICE:"
                                       : "TEL;TYPE=VOICE;X-PENROSTER-FIELD=PHONE2:") +
                          escaped(phone) +
                          (extension.empty() ? "" : " ext. " + escaped(extension)));
    };
    put_phone(phone1, ext, true);
    put_phone(phone2, "", false);
    const std::string notes = utf8_field(record, kNotes), key = utf8_field(record, kKey);
    if (!notes.empty()) put_line(out, "NOTE:" + escaped(notes));
    if (!key.empty()) put_line(out, "X-PENROSTER-KEY:" + escaped(key));
    put_line(out, "END:VCARD");
}
