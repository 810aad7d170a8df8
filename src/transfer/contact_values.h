// A contact taken from an import file into a record: each value stored in its field, cut to
// the field's width and counted when it was longer, the US ZIP put in the record's form, and
// what the import did counted for its closing words.
//
// Invariants:
//  1. Every value goes into the record only through contact_store_value, which writes inside
//     the field's slot (NUL-terminated, the rest of the slot zero).
//  2. A cut is counted once a value; the first cut's line and field are kept.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mailing_list.h"

// The field's caption as the record panel shows it, without its colon ("Phone #1").
const char* field_caption(FieldSlot slot);

// What an import did, for its closing words.
struct ImportCounts {
    long lines = 0;   // lines (or cards) read
    long stored = 0;  // contacts added
    long cut = 0;     // values longer than their field, cut
    long first_cut_line = 0;
    FieldSlot first_cut_field{0, 0};
    long unconverted = 0;  // characters with no PC form, stored as "?"
    long refused = 0;      // lines (or cards) not imported
    long duplicates = 0;   // contacts left out as duplicates
};

// Stores `value` (code page 437) in the field of `record`, cut to the field's width; a cut is
// counted in `counts` at `line`.
void contact_store_value(uint8_t* record, FieldSlot slot, std::string_view value, long line,
                         ImportCounts& counts);

// A US ZIP of 5 or 9 digits without its dash in the record's form: "14201" -> "14201-",
// "142011234" -> "14201-1234"; any other value as it is.
std::string us_zip_form(std::string_view zip);

// A phone number as other programs write it, in the record's form where it is a North American
// number of 10 digits (11 with the leading 1): "+1 212-555-0101" -> "(212) 555-0101". An
// extension at its end ("x12", "ext. 12", ";ext=12") goes to `extension`. Any other number
// stays as written.
std::string phone_form(std::string_view phone, std::string& extension);

// The texts of a contact before they go into a record, in code page 437, field by field in
// record-panel order (kRecordFields).
struct ContactTexts {
    std::string last, first, company, address1, address2, city, state, zip, phone1, ext, phone2,
        notes, key;
};

// Phones ranked by their kind (`first`, lower first; equal ranks in the order met) fill Phone #1
// and Phone #2 where they are still empty.
void contact_fill_phones(std::vector<std::pair<int, std::string>> phones, ContactTexts& out);

// A whole name given in one value ("Anna Maria Smith"): its last word is the Last name, the
// words before it the First name; a name of one word is the Last name.
void contact_split_full_name(const std::string& full_name, ContactTexts& out);

// Fills `record` (cleared first) from the texts: ZIP in the US form when it is one, phones
// (and an extension written with them) in the record's form when `tidy_phones`, every value
// cut to its field and counted.
void contact_to_record(const ContactTexts& texts, bool tidy_phones, long line, uint8_t* record,
                       ImportCounts& counts);
