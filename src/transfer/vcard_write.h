// vCard cards written from records, for address books and phones: version 3.0 (what khard,
// vdirsyncer and most phones read) or 4.0, UTF-8, lines folded at 75 bytes, CR LF.
//
// A card holds: UID (stable, see vcard_uid), N, FN (the name, or the company for a contact
// without one), ORG, ADR of type work (Address1 and Address2 as the street's two lines, City,
// State, Zip), TEL of type work for Phone #1 (its Ext written after it), TEL for Phone #2,
// NOTE, and X-PENROSTER-KEY for the Key; empty fields are left out.
#pragma once
#include <cstdint>
#include <string>

// The UID of a contact: a UUID made from its Last, First, Company and Address1, so it stays
// the same from one export to the next while those do.
std::string vcard_uid(const uint8_t* record);

// Appends the card of the record (code page 437 fields) to `out`. `version` is 3 or 4.
void write_vcard(std::string& out, const uint8_t* record, int version, const std::string& uid);
