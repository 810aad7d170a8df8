// The one builder of contact records for the tests: a contact written as its fields, in the
// order the record and the editing screen have them, into the 228-byte record. Fields left out
// are empty (an empty Key, Company or Zip is then a null key of its index).
//
//   contact_record({"Adams", "Ann", "Acme"})                      Last, First, Company
//   Contact c; c.zip = "66212-"; c.key = "A1"; contact_record(c)  any field by name
#pragma once
#include <cstdint>
#include <vector>

#include "core/mailing_list.h"

struct Contact {
    const char* last = "";
    const char* first = "";
    const char* company = "";
    const char* address1 = "";
    const char* address2 = "";
    const char* city = "";
    const char* state = "";
    const char* zip = "";
    const char* phone1 = "";
    const char* ext = "";
    const char* phone2 = "";
    const char* notes = "";
    const char* key = "";
};

inline std::vector<uint8_t> contact_record(const Contact& c) {
    std::vector<uint8_t> r(kRecordLength, 0);
    field_set(r.data(), kLast, c.last);
    field_set(r.data(), kFirst, c.first);
    field_set(r.data(), kCompany, c.company);
    field_set(r.data(), kAddress1, c.address1);
    field_set(r.data(), kAddress2, c.address2);
    field_set(r.data(), kCity, c.city);
    field_set(r.data(), kState, c.state);
    field_set(r.data(), kZip, c.zip);
    field_set(r.data(), kPhone1, c.phone1);
    field_set(r.data(), kExt, c.ext);
    field_set(r.data(), kPhone2, c.phone2);
    field_set(r.data(), kNotes, c.notes);
    field_set(r.data(), kKey, c.key);
    return r;
}

// A contact by its name and the fields the indexes use, as the list tests write their lists:
// indexed("Clark", "Cy", "Crane", "90210-", "C1").
inline Contact indexed(const char* last, const char* first = "", const char* company = "",
                       const char* zip = "", const char* key = "", const char* state = "") {
    Contact c;
    c.last = last;
    c.first = first;
    c.company = company;
    c.zip = zip;
    c.key = key;
    c.state = state;
    return c;
}
