// Values of an imported contact into the fields of a record.
#include "transfer/contact_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/record_fields.h"

namespace {

// Shapes the texts of an imported contact and stores them in the fixed-width fields of a record.
// contact_fill_phones and contact_split_full_name work on the ContactTexts, before
// contact_to_record turns them into a record. That last step clears the record, puts phones and
// ZIP in their form and hands each value to contact_store_value, which cuts it to its field. One
// ImportCounts is passed along through the import, so cuts add up over all its contacts.
bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Splits an extension off the end of a phone number: "... x12", "... ext 12", "... ext. 12",
// "...;ext=12". True with the number's part and the digits.
bool split_extension(std::string_view phone, std::string_view& number, std::string& extension) {
    // Works backwards from the end: the digits, then blanks, dots or "=", then the word, then one
    // ";". For "555-0101;ext=12" the digits are "12", "=" is passed over, "ext" matches, ";" is
    // dropped and the number is "555-0101".
    size_t end = phone.size();
    size_t digits = end;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(phone[digits - 1]))) --digits;
    if (digits == end) return false;
    size_t mark = digits;
    while (mark > 0 && (phone[mark - 1] == ' ' || phone[mark - 1] == '.' || phone[mark - 1] == '='))
        --mark;
    // On a match mark moves back to the start of the word; on a mismatch it stays, so the next
    // word is tried from the same place.
    auto ends_with_word = [&](const char* word) {
        const size_t n = std::strlen(word);
        if (mark < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(phone[mark - n + i])) != word[i])
                return false;
        mark -= n;
        return true;
    };
    if (!ends_with_word("extension") && !ends_with_word("ext") && !ends_with_word("x"))
        return false;
    if (mark > 0 && phone[mark - 1] == ';') --mark;
    number = trimmed(phone.substr(0, mark));
    // An extension needs a number before it: "x12" alone is not split.
    if (number.empty()) return false;
    extension = std::string(phone.substr(digits));
    return true;
}

}  // namespace

const char* field_caption(FieldSlot slot) {
    // One buffer for each thread: the next call overwrites the caption, so a caller that needs two
    // at once must copy the first.
    static thread_local char caption[16];
    for (const RecordField& field : kRecordFields)
        if (field.slot.offset == slot.offset) {
            std::snprintf(caption, sizeof caption, "%s", field.caption);
            const size_t length = std::strlen(caption);
            if (length > 0 && caption[length - 1] == ':') caption[length - 1] = '\0';
            return caption;
        }
    return "";
}

void contact_store_value(uint8_t* record, FieldSlot slot, std::string_view value, long line,
                         ImportCounts& counts) {
    // The last byte of the slot is kept for the NUL, so a slot of 16 bytes holds 15 characters.
    const size_t width = static_cast<size_t>(slot.size - 1);
    if (value.size() > width) {
        // The count is tested before it goes up, so only the first cut of the import sets the line
        // and the field.
        if (counts.cut++ == 0) {
            counts.first_cut_line = line;
            counts.first_cut_field = slot;
        }
        value = value.substr(0, width);
    }
    // The whole slot is cleared first, so a short value leaves no bytes of an earlier, longer one
    // behind it.
    std::memset(record + slot.offset, 0, static_cast<size_t>(slot.size));
    std::memcpy(record + slot.offset, value.data(), value.size());
    // A NUL inside a value (a vCard's quoted-printable "=00") would end the field's text early
    // and leave bytes after it in the slot, where an index key would keep them: it is a blank.
    uint8_t* text = record + slot.offset;
    for (size_t i = 0; i < value.size(); ++i)
        if (text[i] == 0) text[i] = ' ';
}

std::string us_zip_form(std::string_view zip) {
    if (all_digits(zip) && zip.size() == 5) return std::string(zip) + "-";
    if (all_digits(zip) && zip.size() == 9)
        return std::string(zip.substr(0, 5)) + "-" + std::string(zip.substr(5));
    return std::string(zip);
}

std::string phone_form(std::string_view phone, std::string& extension) {
    phone = trimmed(phone);
    std::string_view number = phone;
    std::string split;
    if (split_extension(phone, number, split)) {
        // An extension the caller already has, such as one from an Ext column, is not replaced.
        if (extension.empty()) extension = split;
    } else {
        number = phone;
    }
    std::string digits;
    for (const char c : number) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
        else if (std::strchr(" +-().", c) == nullptr) return std::string(phone);  // letters
    }
    // The 1 is dropped only from 11 digits: "+1 212-555-0101" gives 12125550101, then 2125550101.
    // Ten digits are never shortened.
    if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
    if (digits.size() != 10) {
        // Not a number the record's picture holds: as written, its extension kept with it.
        if (!split.empty() && extension == split) extension.clear();
        return std::string(phone);
    }
    return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6);
}

// Takes the phones by value because it sorts them. With ranks 2, 0, 0 for C, A, B and both fields
// empty, A becomes Phone #1, B Phone #2, and C is left out; when Phone #1 is already filled, A
// goes to Phone #2. An empty text takes no place, as its field still counts as empty for the next
// one.
void contact_fill_phones(std::vector<std::pair<int, std::string>> phones, ContactTexts& out) {
    std::stable_sort(phones.begin(), phones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& phone : phones) {
        if (out.phone1.empty()) out.phone1 = phone.second;
        else if (out.phone2.empty()) out.phone2 = phone.second;
    }
}

void contact_split_full_name(const std::string& full_name, ContactTexts& out) {
    const size_t blank = full_name.find_last_of(' ');
    if (blank == std::string::npos) {
        out.last = full_name;
    } else {
        out.first = full_name.substr(0, blank);
        out.last = full_name.substr(blank + 1);
    }
}

void contact_to_record(const ContactTexts& t, bool tidy_phones, long line, uint8_t* record,
                       ImportCounts& counts) {
    std::memset(record, 0, kRecordLength);
    // A copy, since phone_form may fill it from an extension written with Phone #1 while the texts
    // stay unchanged.
    std::string ext = t.ext;
    const std::string phone1 = tidy_phones ? phone_form(t.phone1, ext) : t.phone1;
    // The Ext field belongs to Phone #1: the second phone keeps an extension written with it.
    std::string ext2;
    std::string phone2 = tidy_phones ? phone_form(t.phone2, ext2) : t.phone2;
    // "212-555-0101 x12" comes back as "(212) 555-0101" with "12" in ext2; as no field takes ext2,
    // the text as written is put back, only trimmed.
    if (!ext2.empty()) phone2 = std::string(trimmed(t.phone2));
    const std::string zip = us_zip_form(t.zip);
    const struct {
        FieldSlot slot;
        const std::string& value;
    } values[] = {{kLast, t.last},
                  {kFirst, t.first},
                  {kCompany, t.company},
                  {kAddress1, t.address1},
                  {kAddress2, t.address2},
                  {kCity, t.city},
                  {kState, t.state},
                  {kZip, zip},
                  {kPhone1, phone1},
                  {kExt, ext},
                  {kPhone2, phone2},
                  {kNotes, t.notes},
                  {kKey, t.key}};
    // The order of the table decides which field is kept as the first cut when several values of
    // one contact are too long.
    for (const auto& v : values) contact_store_value(record, v.slot, v.value, line, counts);
}
