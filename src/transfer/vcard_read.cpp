// vCard cards into contact texts.
#include "transfer/vcard_read.h"

#include <algorithm>
#include <cctype>

namespace {

// Turns vCard lines, fed one at a time, into the texts of one contact per card. VcardReader::feed
// ignores lines until a card begins, joins folded lines in pending_ and stores each finished
// property unparsed in properties_. END:VCARD, or finish when the input ends inside a card, sends
// that list to end_card, which parses each property, undoes its encoding, converts it to code page
// 437 and only then splits or unescapes it. Lines must come in file order, with finish after the
// last. The line number and the count of unconverted characters run on from card to card.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool starts_with_nocase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && upper(text.substr(0, start.size())) == upper(start);
}

// One property: its name, its parameters (upper case, "TYPE=WORK,VOICE" as "TYPE=WORK,VOICE",
// a 2.1 bare "WORK" as it is) and its value as written.
struct Property {
    std::string name;
    std::vector<std::string> parameters;
    std::string value;
    // True when the word is a bare parameter, one item of a TYPE list, or the name of another
    // parameter. With PREF=1 only the name counts: has("PREF") is true, has("1") is false.
    bool has(std::string_view word) const {
        const std::string w = upper(word);
        for (const std::string& p : parameters) {
            // "TYPE=WORK,VOICE", "TYPE=\"work,voice\"", "WORK", "PREF=1"
            std::string rest = p;
            const size_t equals = rest.find('=');
            if (equals != std::string::npos) {
                if (rest.compare(0, equals, "TYPE") != 0) {
                    if (rest.compare(0, equals, w) == 0) return true;
                    continue;
                }
                rest = rest.substr(equals + 1);
            }
            size_t start = 0;
            for (;;) {
                const size_t comma = rest.find(',', start);
                std::string item = rest.substr(start, comma - start);
                item.erase(std::remove(item.begin(), item.end(), '"'), item.end());
                if (item == w) return true;
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        return false;
    }
    std::string parameter(std::string_view key) const {
        const std::string k = upper(key) + "=";
        for (const std::string& p : parameters)
            if (p.compare(0, k.size(), k) == 0) return p.substr(k.size());
        return "";
    }
};

Property parse_property(const std::string& line) {
    Property p;
    // The value starts at the first colon outside double quotes.
    bool quoted = false;
    size_t colon = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == ':') {
            colon = i;
            break;
        }
    }
    // Without a colon the name and value stay empty, and end_card passes over such a line.
    if (colon == std::string::npos) return p;
    const std::string head = line.substr(0, colon);
    p.value = line.substr(colon + 1);
    size_t start = 0;
    bool first = true;
    for (;;) {
        const size_t semicolon = head.find(';', start);
        const std::string part = head.substr(start, semicolon - start);
        if (first) {
            // A group ("item1.TEL") is left aside.
            const size_t dot = part.find('.');
            p.name = upper(dot == std::string::npos ? part : part.substr(dot + 1));
            first = false;
        } else {
            std::string param = part;
            const size_t equals = param.find('=');
            // Only the name is raised here, so "charset=utf-8" becomes "CHARSET=utf-8" with its
            // value as written. A bare parameter has no "=" and is raised whole; TYPE values
            // follow below, because has() compares them in upper case.
            for (size_t i = 0; i < (equals == std::string::npos ? param.size() : equals); ++i)
                param[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(param[i])));
            if (equals != std::string::npos && param.compare(0, equals, "TYPE") == 0)
                param = upper(param);
            p.parameters.push_back(param);
        }
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
    return p;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string quoted_printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "=" is an escape only when two hex digits follow: "=C3" gives 12 * 16 + 3 = 195. That
        // is one byte, so a UTF-8 character outside ASCII needs several escapes and is understood
        // only by the later conversion.
        if (text[i] == '=' && i + 2 < text.size() + 0 && hex_digit(text[i + 1]) >= 0 &&
            hex_digit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
            i += 2;
        } else if (text[i] == '=' && i + 1 == text.size()) {
            break;  // a soft line break left at the end
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The parts of a structured value (N, ADR, ORG), split at ";" not escaped, each unescaped.
std::vector<std::string> components(std::string_view value) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Splitting and unescaping share one pass, because an unescaped ";" could no longer be
        // told from a separator: "Lee\;Son;Ann" gives "Lee;Son" and "Ann". A lone backslash at the
        // end is kept.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            if (next == 'n' || next == 'N') parts.back().push_back('\n');
            else parts.back().push_back(next);
        } else if (c == ';') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// Unescapes as components does, but leaves a plain ";" in place, so the ";ext=12" of a telephone
// URI stays with its number.
std::string text_value(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

// A value on one line: a line break inside it (CR LF, LF or CR) becomes one blank.
std::string one_line(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    return out;
}

// The first line of a street and the rest, without the line break between them.
void split_street(const std::string& street, std::string& first, std::string& rest) {
    // "12 Main St\r\nApt 4\nRear" gives first "12 Main St" and rest "Apt 4 Rear". Without a line
    // break rest is not touched, so the caller must start it empty.
    const size_t end = street.find('\n');
    if (end == std::string::npos) {
        first = one_line(street);
        return;
    }
    first = street.substr(0, end);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    rest = one_line(street.substr(end + 1));
}

// Cards may leave out trailing components; a missing one reads as empty instead of reaching past
// the vector.
std::string part(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

}  // namespace

bool vcard_begins(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return upper(line) == "BEGIN:VCARD";
}

void VcardReader::take_property(const std::string& line) {
    if (!line.empty()) properties_.push_back(line);
}

int VcardReader::feed(std::string_view line, ContactTexts& out) {
    // Counted before any test, so lines between cards count too and the first line fed is 1.
    ++line_;
    if (!in_card_) {
        if (!vcard_begins(line)) return 0;
        in_card_ = true;
        card_start_ = line_;
        properties_.clear();
        pending_.clear();
        continues_qp_ = false;
        return 0;
    }
    // This comes before the test for folding, since a blank after a soft line break belongs to the
    // value and must stay. The flag is set only when pending_ ends in "=", so there is a character
    // to take off.
    if (continues_qp_) {
        pending_.pop_back();  // the soft line break's "="
        pending_.append(line);
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        pending_.append(line.substr(1));
    } else {
        take_property(pending_);
        pending_.assign(line);
    }
    // Worked out again after each line, as a value can run over many. Only the part before the
    // first colon is searched, so a base64 value ending in "=" does not draw in the next line.
    continues_qp_ =
        !pending_.empty() && pending_.back() == '=' &&
        upper(pending_.substr(0, pending_.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
    // The property before this line was stored when END:VCARD replaced it in pending_, so nothing
    // is lost by clearing it.
    if (upper(pending_) == "END:VCARD") {
        pending_.clear();
        end_card(out);
        return 1;
    }
    return 0;
}

// A card cut off by the end of the input is still returned. Its last property is only pending and
// must be stored first; a second call gives 0, because end_card clears in_card_.
int VcardReader::finish(ContactTexts& out) {
    if (!in_card_) return 0;
    take_property(pending_);
    pending_.clear();
    end_card(out);
    return 1;
}

void VcardReader::end_card(ContactTexts& out) {
    in_card_ = false;
    card_line_ = card_start_;
    // The caller may pass the same object for each card; a field this card lacks must not keep the
    // previous card's text.
    out = ContactTexts{};
    // Each value in code page 437: decoded, then converted from its character set.
    auto decoded = [this](const Property& p, const std::string& value) {
        std::string bytes = value;
        if (upper(p.parameter("ENCODING")) == "QUOTED-PRINTABLE" || p.has("QUOTED-PRINTABLE"))
            bytes = quoted_printable(bytes);
        // The file's character set holds unless the property names a known one. Latin-1, when the
        // lookup does not know it, is read as Windows-1252, which has the same printable
        // characters and adds more at 0x80 to 0x9F.
        TextCharset charset = charset_;
        const std::string named = p.parameter("CHARSET");
        if (!named.empty()) {
            TextCharset found;
            if (machine::text_charset_from_name(named, found)) charset = found;
            else if (upper(named) == "ISO-8859-1" || upper(named) == "LATIN1")
                charset = TextCharset::kWindows1252;
        }
        std::string cp437;
        unconverted_ += static_cast<long>(text_to_cp437(charset, bytes, cp437));
        return cp437;
    };
    std::string full_name;
    bool have_n = false;
    // The chosen address and phones, by their rank (lower first).
    int address_rank = 100;
    std::vector<std::pair<int, std::string>> phones;
    for (const std::string& line : properties_) {
        const Property p = parse_property(line);
        if (p.value.empty() && p.name.empty()) continue;
        if (p.parameter("ENCODING") == "B" || upper(p.parameter("ENCODING")) == "BASE64") continue;
        const std::string value = decoded(p, p.value);
        if (p.name == "N") {
            const std::vector<std::string> n = components(value);
            out.last = one_line(part(n, 0));
            out.first = one_line(part(n, 1));
            // An N with both names empty does not count, so FN can still supply them after the
            // loop, wherever it stood in the card.
            have_n = !out.last.empty() || !out.first.empty();
        } else if (p.name == "FN") {
            full_name = one_line(text_value(value));
        } else if (p.name == "ORG") {
            out.company = one_line(part(components(value), 0));
        } else if (p.name == "ADR") {
            // Lower wins, and at equal rank the first address stays. A home address marked PREF
            // ranks 1 and so comes before an unmarked one at 2.
            const int rank = p.has("WORK") ? 0 : p.has("PREF") ? 1 : p.has("HOME") ? 3 : 2;
            if (rank >= address_rank) continue;
            address_rank = rank;
            const std::vector<std::string> a = components(value);
            std::string second;
            split_street(part(a, 2), out.address1, second);
            out.address2 = second.empty() ? one_line(part(a, 1)) : second;
            out.city = one_line(part(a, 3));
            out.state = one_line(part(a, 4));
            out.zip = one_line(part(a, 5));
        } else if (p.name == "TEL") {
            if (p.has("FAX")) continue;
            std::string number = one_line(text_value(value));
            // "tel:+1-212-555-0101;ext=12" goes on as "+1-212-555-0101;ext=12".
            if (starts_with_nocase(number, "tel:")) number = number.substr(4);
            const int rank = p.has("WORK") ? 0 : p.has("PREF") ? 1 : p.has("CELL") ? 2 : 3;
            // The program's own cards mark the second phone: it stays the second.
            if (upper(p.parameter("X-PENROSTER-FIELD")) == "PHONE2") out.phone2 = number;
            else if (!number.empty()) phones.emplace_back(rank, number);
        } else if (p.name == "NOTE") {
            out.notes = one_line(text_value(value));
        } else if (p.name == "X-PENROSTER-KEY") {
            out.key = one_line(text_value(value));
        }
    }
    // Runs after the loop, when the numbers are all collected with their ranks and a marked second
    // phone, wherever it stood, is already in out.phone2.
    contact_fill_phones(std::move(phones), out);
    if (!have_n && !full_name.empty()) contact_split_full_name(full_name, out);
}
