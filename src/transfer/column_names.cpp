// Header rows: column names to record fields, and a row's values by them.
#include "transfer/column_names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace {

// Address groups; Google's numbered addresses are kNumbered + N, its numbered phones
// kNumberedPhone + N.
constexpr int kPlain = 0;
constexpr int kBusiness = 1;
constexpr int kHome = 2;
constexpr int kOther = 3;
// Numbered groups start at 10 so that they stay clear of the named kinds 0 to 3: "Address 1"
// columns get group 11, and "Phone 2" columns get group 1002.
constexpr int kNumbered = 10;
constexpr int kNumberedPhone = 1000;

// One whole column name and the role it stands for. The name must be spelled as folded() leaves
// it, because column_of compares the two for equality; an entry with a capital, blank or hyphen
// would not match.
struct NameRole {
    const char* name;  // lower case letters and digits only
    ColumnRole role;
    // Order among kPhone columns, lower meaning preferred. phone_rank hands it on for phones named
    // here, and entries of the other roles carry 0.
    int rank;
};

// Searched before the group and number rules in column_of, so an entry here takes precedence:
// "Address 1" alone folds to "address1" and is the Address1 field, while "Address 1 - City" folds
// to "address1city", matches nothing here and goes on to the numbered addresses.
constexpr NameRole kNames[] = {
    {"last", ColumnRole::kLast, 0},
    {"lastname", ColumnRole::kLast, 0},
    {"surname", ColumnRole::kLast, 0},
    {"familyname", ColumnRole::kLast, 0},
    {"first", ColumnRole::kFirst, 0},
    {"firstname", ColumnRole::kFirst, 0},
    {"givenname", ColumnRole::kFirst, 0},
    {"forename", ColumnRole::kFirst, 0},
    {"name", ColumnRole::kFullName, 0},
    {"fullname", ColumnRole::kFullName, 0},
    {"displayname", ColumnRole::kFullName, 0},
    {"contactname", ColumnRole::kFullName, 0},
    {"company", ColumnRole::kCompany, 0},
    {"companyname", ColumnRole::kCompany, 0},
    {"organization", ColumnRole::kCompany, 0},
    {"organisation", ColumnRole::kCompany, 0},
    {"organizationname", ColumnRole::kCompany, 0},
    {"organisationname", ColumnRole::kCompany, 0},
    {"organization1name", ColumnRole::kCompany, 0},
    {"street", ColumnRole::kStreet, 0},
    {"streetaddress", ColumnRole::kStreet, 0},
    {"address", ColumnRole::kStreet, 0},
    {"address1", ColumnRole::kAddress1, 0},
    {"addressline1", ColumnRole::kAddress1, 0},
    {"street1", ColumnRole::kAddress1, 0},
    {"address2", ColumnRole::kAddress2, 0},
    {"addressline2", ColumnRole::kAddress2, 0},
    {"street2", ColumnRole::kAddress2, 0},
    {"city", ColumnRole::kCity, 0},
    {"town", ColumnRole::kCity, 0},
    {"locality", ColumnRole::kCity, 0},
    {"state", ColumnRole::kState, 0},
    {"st", ColumnRole::kState, 0},
    {"region", ColumnRole::kState, 0},
    {"province", ColumnRole::kState, 0},
    {"stateprovince", ColumnRole::kState, 0},
    {"zip", ColumnRole::kZip, 0},
    {"zipcode", ColumnRole::kZip, 0},
    {"postalcode", ColumnRole::kZip, 0},
    {"postcode", ColumnRole::kZip, 0},
    {"zippostalcode", ColumnRole::kZip, 0},
    {"phone1", ColumnRole::kPhone1, 0},
    {"phone2", ColumnRole::kPhone2, 0},
    {"ext", ColumnRole::kExt, 0},
    {"extension", ColumnRole::kExt, 0},
    {"phoneext", ColumnRole::kExt, 0},
    {"phoneextension", ColumnRole::kExt, 0},
    {"notes", ColumnRole::kNotes, 0},
    {"note", ColumnRole::kNotes, 0},
    {"comments", ColumnRole::kNotes, 0},
    {"remarks", ColumnRole::kNotes, 0},
    {"key", ColumnRole::kKey, 0},
    // Phones ranked among each other: work first, then main, mobile, home, other.
    {"primaryphone", ColumnRole::kPhone, 0},
    {"phone", ColumnRole::kPhone, 1},
    {"telephone", ColumnRole::kPhone, 1},
    {"tel", ColumnRole::kPhone, 1},
    {"phonenumber", ColumnRole::kPhone, 1},
    {"businessphone", ColumnRole::kPhone, 1},
    {"workphone", ColumnRole::kPhone, 1},
    {"businessphone2", ColumnRole::kPhone, 2},
    {"companymainphone", ColumnRole::kPhone, 3},
    {"mobile", ColumnRole::kPhone, 4},
    {"mobilephone", ColumnRole::kPhone, 4},
    {"cell", ColumnRole::kPhone, 4},
    {"cellphone", ColumnRole::kPhone, 4},
    {"homephone", ColumnRole::kPhone, 5},
    {"homephone2", ColumnRole::kPhone, 6},
    {"otherphone", ColumnRole::kPhone, 7},
};

// The parts of an address after its group's name ("Business Street", "Address 1 - City").
struct PartRole {
    const char* part;
    ColumnRole role;
};
// Matched against all that remains of the folded name once the group word and any number are off,
// so a remainder such as "country" finds no entry and its column is ignored.
constexpr PartRole kAddressParts[] = {
    {"street", ColumnRole::kStreet},
    {"street2", ColumnRole::kAddress2},
    {"extendedaddress", ColumnRole::kAddress2},
    {"city", ColumnRole::kCity},
    {"state", ColumnRole::kState},
    {"region", ColumnRole::kState},
    {"postalcode", ColumnRole::kZip},
    {"zip", ColumnRole::kZip},
    {"zipcode", ColumnRole::kZip},
    {"type", ColumnRole::kGroupLabel},
    {"label", ColumnRole::kGroupLabel},
};

// Reduces a column name to lower case letters and digits, so that spacing and punctuation don't
// matter: "Zip/Postal Code" becomes "zippostalcode". The casts to unsigned char are needed because
// the character functions are undefined for negative values, which bytes from 80h up have where
// char is signed.
std::string folded(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// Removes `prefix` from the front of `text` and returns true; on a mismatch, including a text
// shorter than the prefix, `text` is left as it was.
bool take_prefix(std::string& text, const char* prefix) {
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) != 0) return false;
    text.erase(0, p.size());
    return true;
}

// A number at the start of `text`, taken off it; -1 when there is none.
int take_number(std::string& text) {
    // At most four digits are taken, which keeps the number small enough for int; a fifth stays in
    // the text and becomes part of the remainder. "12city" gives 12 and leaves "city".
    size_t digits = 0;
    while (digits < text.size() && digits < 4 &&
           std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    // 0 is a valid number, so the absence of digits needs a value of its own.
    if (digits == 0) return -1;
    const int n = std::atoi(text.substr(0, digits).c_str());
    text.erase(0, digits);
    return n;
}

ColumnRole address_part(const std::string& part) {
    for (const PartRole& p : kAddressParts)
        if (part == p.part) return p.role;
    return ColumnRole::kIgnored;
}

// Tries the rules from the most exact to the loosest: whole name, group word plus part, numbered
// address, numbered phone. A name that fits none keeps the role, group and rank a new HeaderColumn
// starts with, and its original spelling for describe_columns.
HeaderColumn column_of(const std::string& name) {
    HeaderColumn column;
    column.name = name;
    std::string key = folded(name);
    for (const NameRole& n : kNames)
        if (key == n.name) {
            column.role = n.role;
            column.rank = n.rank;
            return column;
        }
    // Outlook's addresses: "Business Street", "Home City", "Other Postal Code".
    struct Group {
        const char* prefix;
        int group;
    };
    // Business and work share one group, so "Business Street" and "Work City" end up in the same
    // address.
    constexpr Group kGroups[] = {
        {"business", kBusiness}, {"work", kBusiness}, {"home", kHome}, {"other", kOther}};
    for (const Group& g : kGroups) {
        // take_prefix cuts the text it is given, so each group works on a copy and `key` stays
        // whole for the rules below.
        std::string rest = key;
        if (!take_prefix(rest, g.prefix)) continue;
        const ColumnRole role = address_part(rest);
        // "Home Country" leaves "country", which is no known part. Leaving the loop is enough: a
        // name starting with one of these group words can start with neither "address" nor
        // "phone", so the rules below don't touch it.
        if (role == ColumnRole::kIgnored || role == ColumnRole::kGroupLabel) break;
        column.role = role;
        column.group = g.group;
        return column;
    }
    // Google's numbered addresses and phones: "Address 1 - Street", "Phone 2 - Value".
    std::string rest = key;
    if (take_prefix(rest, "address")) {
        const int n = take_number(rest);
        // "address1city" gives n = 1 and the rest "city", hence kCity in group 11. Without a
        // number, as in "Address Book", the column keeps its initial role.
        if (n >= 0) {
            column.role = address_part(rest);
            column.group = kNumbered + n;
        }
        return column;
    }
    rest = key;
    if (take_prefix(rest, "phone")) {
        const int n = take_number(rest);
        // The remainder must be one of these three words in full. The value and its label get the
        // same group, which is how map_row finds the label of a phone.
        if (n >= 0 && (rest == "value" || rest == "type" || rest == "label")) {
            column.role = rest == "value" ? ColumnRole::kPhone : ColumnRole::kGroupLabel;
            column.group = kNumberedPhone + n;
        }
    }
    return column;
}

// The field a role names, for counting how many fields a header row gives.
int field_class(ColumnRole role) {
    // Roles that feed the same field share a number, so alternatives count once: five phone
    // columns are one field, and Last beside Full Name is one too. Ignored and label columns give
    // 0, which read_header doesn't count.
    switch (role) {
        case ColumnRole::kLast:
        case ColumnRole::kFullName: return 1;
        case ColumnRole::kFirst: return 2;
        case ColumnRole::kCompany: return 3;
        case ColumnRole::kStreet:
        case ColumnRole::kAddress1: return 4;
        case ColumnRole::kAddress2: return 5;
        case ColumnRole::kCity: return 6;
        case ColumnRole::kState: return 7;
        case ColumnRole::kZip: return 8;
        case ColumnRole::kPhone1:
        case ColumnRole::kPhone: return 9;
        case ColumnRole::kExt: return 10;
        case ColumnRole::kPhone2: return 11;
        case ColumnRole::kNotes: return 12;
        case ColumnRole::kKey: return 13;
        default: return 0;
    }
}

const char* role_caption(ColumnRole role) {
    switch (role) {
        case ColumnRole::kLast: return "Last";
        case ColumnRole::kFirst: return "First";
        case ColumnRole::kFullName: return "First and Last";
        case ColumnRole::kCompany: return "Company";
        case ColumnRole::kStreet: return "Address1 (and Address2)";
        case ColumnRole::kAddress1: return "Address1";
        case ColumnRole::kAddress2: return "Address2";
        case ColumnRole::kCity: return "City";
        case ColumnRole::kState: return "State";
        case ColumnRole::kZip: return "Zip";
        case ColumnRole::kPhone1: return "Phone #1";
        case ColumnRole::kExt: return "Ext";
        case ColumnRole::kPhone2: return "Phone #2";
        case ColumnRole::kPhone: return "Phone #1 or Phone #2";
        case ColumnRole::kNotes: return "Notes";
        case ColumnRole::kKey: return "Key";
        case ColumnRole::kGroupLabel: return "(the kind of address or phone)";
        case ColumnRole::kIgnored: break;
    }
    return "";
}

// Unlike folded(), this keeps blanks and punctuation, since labels are searched for a word rather
// than compared whole.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Finds `word` anywhere in the label whatever the label's case, so "* Work" says "work". The word
// itself must be given in lower case.
bool says(const std::string& label, const char* word) {
    return lower(label).find(word) != std::string::npos;
}

// An address group's place among a row's addresses (lower first), by its kind.
int address_priority(int group, const std::string& label) {
    // Named groups are decided by their number alone. Numbered ones go by their label on the same
    // scale, and one with no recognised label gets 2, behind a plain address but ahead of home.
    switch (group) {
        case kBusiness: return 0;
        case kPlain: return 1;
        case kHome: return 3;
        case kOther: return 4;
        default: break;
    }
    if (says(label, "work") || says(label, "business")) return 0;
    if (says(label, "home")) return 3;
    if (says(label, "other")) return 4;
    return 2;
}

int phone_rank(const HeaderColumn& column, const std::string& label) {
    // Below kNumberedPhone the column was recognised by its name and already has its rank from
    // kNames. A numbered phone is ranked by its label instead, on the same scale: "Mobile" gives
    // 4, as a "Mobile Phone" column has.
    if (column.group < kNumberedPhone) return column.rank;
    if (says(label, "work") || says(label, "business")) return 1;
    if (says(label, "main")) return 3;
    if (says(label, "mobile") || says(label, "cell")) return 4;
    if (says(label, "home")) return 5;
    return 6;
}

// Google writes several values of one column as "a ::: b": the first is the one.
std::string first_of(const std::string& value) {
    const size_t split = value.find(" ::: ");
    return split == std::string::npos ? value : value.substr(0, split);
}

// The values of one address group in one row. The street is held apart from address1 because it
// may contain several lines, which are split only if this address is chosen.
struct Address {
    std::string street, address1, address2, city, state, zip;
    bool any() const {
        return !street.empty() || !address1.empty() || !address2.empty() || !city.empty() ||
               !state.empty() || !zip.empty();
    }
};

// Spreads a street over the two address lines: "12 Main St\nSuite 4" gives address1 "12 Main St"
// and address2 "Suite 4". A street of one line leaves address2 alone.
void put_street(const std::string& street, std::string& address1, std::string& address2) {
    const size_t end = street.find('\n');
    if (end == std::string::npos) {
        address1 = street;
        return;
    }
    address1 = street.substr(0, end);
    // With CR LF line ends the cut at the LF leaves the CR at the end of the first line.
    if (!address1.empty() && address1.back() == '\r') address1.pop_back();
    std::string second = street.substr(end + 1);
    for (char& c : second)
        if (c == '\r' || c == '\n') c = ' ';
    // A value from an Address2 column of its own takes precedence over the street's further lines.
    if (address2.empty()) address2 = second;
}

}  // namespace

// Rebuilds `map` with one entry per name in file order, which lets map_row pair columns and values
// by index. The map is filled whatever the result; true means at least three different fields were
// recognised. "Last, First, Phone, Mobile" gives three and passes, "Name, Phone, Mobile" only two.
bool read_header(const std::vector<std::string>& names, ColumnMap& map) {
    map.columns.clear();
    std::set<int> fields;
    for (const std::string& name : names) {
        map.columns.push_back(column_of(name));
        if (const int f = field_class(map.columns.back().role)) fields.insert(f);
    }
    return fields.size() >= 3;
}

void map_row(const ColumnMap& map, const std::vector<std::string>& values, ContactTexts& out) {
    out = ContactTexts{};
    // A row may be shorter or longer than the header: fields without a value stay empty, and
    // values beyond the last named column are not read.
    const size_t n = std::min(map.columns.size(), values.size());
    std::string full_name;
    // The labels of the numbered groups first: a label column may stand after its values.
    std::vector<std::pair<int, std::string>> labels;
    for (size_t i = 0; i < n; ++i)
        if (map.columns[i].role == ColumnRole::kGroupLabel)
            labels.emplace_back(map.columns[i].group, values[i]);
    auto label_of = [&labels](int group) {
        for (const auto& l : labels)
            if (l.first == group) return l.second;
        return std::string();
    };
    std::vector<std::pair<int, Address>> addresses;  // by group, in the order first met
    // Finds or creates the group's address. The reference points into the vector, and a later call
    // may move its elements, so it must be used at once and not kept.
    auto address = [&addresses](int group) -> Address& {
        for (auto& a : addresses)
            if (a.first == group) return a.second;
        addresses.emplace_back(group, Address{});
        return addresses.back().second;
    };
    std::vector<std::pair<int, std::string>> phones;  // by rank, as contact_fill_phones takes them
    for (size_t i = 0; i < n; ++i) {
        const HeaderColumn& column = map.columns[i];
        const std::string value = first_of(values[i]);
        switch (column.role) {
            case ColumnRole::kLast: out.last = value; break;
            case ColumnRole::kFirst: out.first = value; break;
            case ColumnRole::kFullName: full_name = value; break;
            case ColumnRole::kCompany: out.company = value; break;
            case ColumnRole::kStreet: address(column.group).street = value; break;
            case ColumnRole::kAddress1: address(column.group).address1 = value; break;
            case ColumnRole::kAddress2: address(column.group).address2 = value; break;
            case ColumnRole::kCity: address(column.group).city = value; break;
            case ColumnRole::kState: address(column.group).state = value; break;
            case ColumnRole::kZip: address(column.group).zip = value; break;
            case ColumnRole::kPhone1: out.phone1 = value; break;
            case ColumnRole::kExt: out.ext = value; break;
            case ColumnRole::kPhone2: out.phone2 = value; break;
            case ColumnRole::kPhone:
                // Empty cells are left out so that a blank work phone doesn't stand ahead of a
                // mobile number that is there.
                if (!value.empty())
                    phones.emplace_back(phone_rank(column, label_of(column.group)), value);
                break;
            case ColumnRole::kNotes: out.notes = value; break;
            case ColumnRole::kKey: out.key = value; break;
            case ColumnRole::kGroupLabel:
            case ColumnRole::kIgnored: break;
        }
    }
    // Rule 2: the first address with a value, work before plain before home and other.
    const Address* chosen = nullptr;
    int best = 0;
    for (const auto& a : addresses) {
        // A group whose cells are all blank must not win on its kind: with an empty business
        // address the filled home address is taken.
        if (!a.second.any()) continue;
        const int priority = address_priority(a.first, label_of(a.first));
        // The strict comparison keeps the first met among equals. With "Address 1" labelled Home
        // (3) and "Address 2" labelled Work (0), the second replaces the first.
        if (!chosen || priority < best) {
            chosen = &a.second;
            best = priority;
        }
    }
    // All parts come from the one chosen group, so a city is never joined to another address's
    // street. When no address has a value the fields stay empty from the reset at the top.
    if (chosen) {
        out.address1 = chosen->address1;
        out.address2 = chosen->address2;
        // Must follow the two copies above: put_street replaces address1 and looks at address2 to
        // see whether it is already taken.
        if (!chosen->street.empty()) put_street(chosen->street, out.address1, out.address2);
        out.city = chosen->city;
        out.state = chosen->state;
        out.zip = chosen->zip;
    }
    // Rule 3: ranked phones fill what Phone #1 and Phone #2 left empty.
    contact_fill_phones(std::move(phones), out);
    // Rule 4.
    if (out.last.empty() && out.first.empty() && !full_name.empty())
        contact_split_full_name(full_name, out);
}

// Builds one indented line per column in use, such as "  Mobile -> Phone #1 or Phone #2", and
// gathers the ignored names, separated by commas, in a single last line that appears only when
// there are some.
std::string describe_columns(const ColumnMap& map) {
    std::string mapped, left_out;
    for (const HeaderColumn& column : map.columns) {
        if (column.role == ColumnRole::kIgnored) {
            if (!left_out.empty()) left_out += ", ";
            left_out += column.name;
            continue;
        }
        mapped += "  " + column.name + " -> " + role_caption(column.role) + "\n";
    }
    if (!left_out.empty()) mapped += "  left out: " + left_out + "\n";
    return mapped;
}
