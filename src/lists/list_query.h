// The contacts of a list found by the start of their Last name, Company or Key, read for a
// script while the list stays as it is: opened read-only in a position block of its own (so
// another run of the program can have the list open meanwhile), looked up through the three
// indexes and closed again.
//
// Always true of a lookup:
//   1. Each index is entered at the prefix (get greater-or-equal) and walked only through the
//      keys that start with it in some mix of cases, jumping from one mix to the next: besides
//      the matches, at most one record is read for each mix of cases the index holds.
//   2. A contact that matches under more than one index is found once; the header record never.
//   3. The matches come sorted by Last name (the Last Name index's order); contacts of one Last
//      name in the order the indexes gave them.
//   4. A lookup that fails (a file that is not a mailing list, a damaged record) gives no
//      matches at all, never a part of them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/mailing_list.h"

using ContactRecord = std::array<uint8_t, kRecordLength>;

// True for a list name as the FILES window shows one: 1-8 characters DOS allows in a file
// name, or the same with ".PRX" after it (any case).
bool list_name_valid(const std::string& name);
// The list's name without its extension, for the record manager ("clients.prx" -> "clients").
std::string list_name_base(const std::string& name);

// Looks up the contacts of the list `name` (valid) whose Last, Company or Key starts with
// `prefix` (code page 437 bytes; a letter matches in either case, ASCII and the letters code
// page 437 has in both cases; an empty prefix matches every contact). Returns a record-manager status: 0 with the matches in `matches`
// (perhaps none), 12 for a list that does not exist, 30 for a file that is not a mailing list
// or is damaged, or the status the record manager gave.
int list_query(const std::string& name, const std::string& prefix,
               std::vector<ContactRecord>& matches);

// Opens the list `name` as list_query does and checks that it is a mailing list, reading no
// contact: the same statuses.
int list_check(const std::string& name);

// Walks the contacts of the list `name` in the order of `index` (0 Last Name ... 3 Zip Code),
// opened as list_query opens it: every contact the index holds, or with `value` those whose
// key is that text (code page 437, cut to the key's length), as a print by key finds them.
// `visit` returns false to stop. The same statuses as list_query.
int list_walk(const std::string& name, int index, const std::string* value,
              const std::function<bool(const uint8_t* record)>& visit);
