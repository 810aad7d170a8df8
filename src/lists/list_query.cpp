// The list lookup of the query mode: three index walks over a read-only open.
#include "lists/list_query.h"

#include <algorithm>
#include <cstring>

#include "core/list_handle.h"
#include "platform/host/dos_names.h"
#include "platform/host/little_endian.h"
#include "platform/keyed/record_manager.h"

namespace {

// The indexes a prefix is looked up in, in the order their matches are gathered.
constexpr int kQueryIndexes[] = {kIndexLastName, kIndexCompany, kIndexKey};

// Whether the open file is laid out as a mailing list: its record length and the position,
// length and flags of its four indexes.
int check_layout(ListHandle& list) {
    uint8_t area[kFileSpecSize];
    if (int status = list.stat(area)) return status;
    uint8_t expected[kFileSpecSize];
    build_file_spec(expected);
    if (le::read16(area) != le::read16(expected) ||
        le::read16(area + 4) != le::read16(expected + 4))
        return kStatusNotKeyedFile;
    for (int k = 0; k < kIndexCount; ++k)
        if (std::memcmp(area + 16 + 16 * k, expected + 16 + 16 * k, 6) != 0)
            return kStatusNotKeyedFile;
    return kStatusOk;
}

// Whether the record's field starts with the whole prefix (it may be longer than the key).
bool field_starts_with(const uint8_t* record, FieldSlot slot, const std::string& prefix) {
    const std::string text = field_string(record, slot);
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

FieldSlot field_of_index(int index) {
    switch (index) {
        case kIndexKey: return kKey;
        case kIndexCompany: return kCompany;
        default: return kLast;
    }
}

// Whether a walk of an index before `index` found the record: every contact is in the Last
// Name index, which is walked first, and a Company or Key is walked only when not empty, so a
// contact was found before exactly when a field walked before starts with the prefix.
bool found_before(const uint8_t* record, int index, const std::string& prefix) {
    for (int earlier : kQueryIndexes) {
        if (earlier == index) return false;
        if (field_starts_with(record, field_of_index(earlier), prefix)) return true;
    }
    return false;
}

// Walks one index from the prefix on while its keys start with it, adding each contact the
// walks before did not find.
int walk_index(ListHandle& list, int index, const std::string& prefix,
               std::vector<ContactRecord>& matches) {
    const size_t key_length = static_cast<size_t>(kIndexes[index].length);
    const size_t compared = std::min(prefix.size(), key_length);
    list.set_index(index);
    ContactRecord record{};
    int status = compared == 0 ? list.first(record.data())
                               : list.find_from(prefix.data(), compared, record.data());
    while (status == kStatusOk &&
           std::memcmp(index_key(record.data(), index), prefix.data(), compared) == 0) {
        if (field_starts_with(record.data(), field_of_index(index), prefix) &&
            !found_before(record.data(), index, prefix))
            matches.push_back(record);
        status = list.next(record.data());
    }
    return status == kStatusEndOfFile || status == kStatusOk ? kStatusOk : status;
}

// Opens the list read-only into `list` and checks its layout.
int open_list(const std::string& name, ListHandle& list) {
    if (!list_name_valid(name)) return kStatusInvalidFileName;
    if (int status = list.open(list_name_base(name).c_str(), kIndexLastName)) return status;
    return check_layout(list);
}

}  // namespace

bool list_name_valid(const std::string& name) {
    const std::string base = list_name_base(name);
    if (base.empty() || base.size() > 8) return false;
    for (unsigned char c : base)
        if (!dos::name_char(c)) return false;
    return true;
}

std::string list_name_base(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return name;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension == "PRX" ? name.substr(0, dot) : std::string();
}

int list_check(const std::string& name) {
    ListHandle list;
    return open_list(name, list);
}

int list_query(const std::string& name, const std::string& prefix,
               std::vector<ContactRecord>& matches) {
    matches.clear();
    ListHandle list;
    if (int st = open_list(name, list)) return st;

    std::vector<ContactRecord> found;
    // Every contact is in the Last Name index: an empty prefix needs no other.
    size_t by_last = 0;
    for (int index : kQueryIndexes) {
        if (int st = walk_index(list, index, prefix, found)) return st;
        if (prefix.empty()) break;
        if (index == kIndexLastName) by_last = found.size();
    }
    if (prefix.empty() || by_last == found.size()) {
        matches = std::move(found);
        return kStatusOk;
    }
    // The Last Name walk gave its matches in order; the others are put among them by Last
    // name, after the contacts of the same Last name found before them.
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const size_t key_length = static_cast<size_t>(kIndexes[kIndexLastName].length);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::memcmp(index_key(found[a].data(), kIndexLastName),
                           index_key(found[b].data(), kIndexLastName), key_length) < 0;
    });
    matches.reserve(found.size());
    for (size_t i : order) matches.push_back(found[i]);
    return kStatusOk;
}
