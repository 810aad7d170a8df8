// The list lookup of the query mode: three index walks over a read-only open.
#include "lists/list_query.h"

#include <algorithm>
#include <cstring>

#include "core/list_handle.h"
#include "platform/host/cp437.h"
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

// Whether two bytes are the same letter in either case (or the same byte).
bool same_letter(uint8_t a, uint8_t b) { return a == b || machine::cp437_other_case(a) == b; }

// Whether the record's field starts with the whole prefix, in either case (it may be longer
// than the key).
bool field_starts_with(const uint8_t* record, FieldSlot slot, const std::string& prefix) {
    const std::string text = field_string(record, slot);
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!same_letter(static_cast<uint8_t>(text[i]), static_cast<uint8_t>(prefix[i])))
            return false;
    return true;
}

// The forms a prefix byte may take in a key, in the indexes' order: a letter's two cases, or
// the byte alone.
struct Forms {
    uint8_t form[2];
    int count;
};
Forms forms_of(uint8_t c) {
    const uint8_t other = machine::cp437_other_case(c);
    if (other == c) return {{c, c}, 1};
    return {{std::min(c, other), std::max(c, other)}, 2};
}

// The first key in the indexes' order after `key` that can start with the prefix in some mix
// of cases, given that key[0..i) already does and key[i] does not: the smallest form of a
// position j <= i above the key's byte there, the key's bytes before j and the smallest forms
// after it. False when no such key exists (the walk is over).
bool next_candidate(const uint8_t* key, const std::string& prefix, size_t compared, size_t i,
                    std::string& target) {
    for (size_t j = i + 1; j-- > 0;) {
        const Forms forms = forms_of(static_cast<uint8_t>(prefix[j]));
        for (int k = 0; k < forms.count; ++k) {
            if (forms.form[k] <= key[j]) continue;
            target.assign(reinterpret_cast<const char*>(key), j);
            target.push_back(static_cast<char>(forms.form[k]));
            for (size_t rest = j + 1; rest < compared; ++rest)
                target.push_back(
                    static_cast<char>(forms_of(static_cast<uint8_t>(prefix[rest])).form[0]));
            return true;
        }
    }
    return false;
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

// Walks one index through the keys that start with the prefix in any mix of cases, adding each
// contact the walks before did not find. The keys are in byte order, so the matches of each mix
// of cases lie together: the walk reads on while a key matches and, at the first that does not,
// jumps (get greater-or-equal) to the next key that can, so it reads the matches and at most
// one other record for each mix of cases the index holds.
int walk_index(ListHandle& list, int index, const std::string& prefix,
               std::vector<ContactRecord>& matches) {
    const size_t key_length = static_cast<size_t>(kIndexes[index].length);
    const size_t compared = std::min(prefix.size(), key_length);
    list.set_index(index);
    ContactRecord record{};
    std::string target;
    for (size_t i = 0; i < compared; ++i)
        target.push_back(static_cast<char>(forms_of(static_cast<uint8_t>(prefix[i])).form[0]));
    int status = compared == 0 ? list.first(record.data())
                               : list.find_from(target.data(), compared, record.data());
    while (status == kStatusOk) {
        const uint8_t* key = index_key(record.data(), index);
        size_t same = 0;
        while (same < compared && same_letter(key[same], static_cast<uint8_t>(prefix[same])))
            ++same;
        if (same == compared) {
            if (field_starts_with(record.data(), field_of_index(index), prefix) &&
                !found_before(record.data(), index, prefix))
                matches.push_back(record);
            status = list.next(record.data());
            continue;
        }
        if (!next_candidate(key, prefix, compared, same, target)) break;
        status = list.find_from(target.data(), compared, record.data());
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

int list_walk(const std::string& name, int index, const std::string* value,
              const std::function<bool(const uint8_t* record)>& visit) {
    if (index < 0 || index >= kIndexCount) return kStatusInvalidKeyNumber;
    ListHandle list;
    if (int status = open_list(name, list)) return status;
    list.set_index(index);
    const size_t key_length = static_cast<size_t>(kIndexes[index].length);
    char wanted[kLongestKey + 1] = {};
    if (value) std::memcpy(wanted, value->data(), std::min(value->size(), key_length));
    ContactRecord record{};
    int status =
        value ? list.find_from(wanted, key_length, record.data()) : list.first(record.data());
    while (status == kStatusOk) {
        const char* key = reinterpret_cast<const char*>(index_key(record.data(), index));
        if (value && std::strncmp(key, wanted, key_length) != 0) break;
        if (!visit(record.data())) break;
        status = list.next(record.data());
    }
    return status == kStatusEndOfFile || status == kStatusOk ? kStatusOk : status;
}
