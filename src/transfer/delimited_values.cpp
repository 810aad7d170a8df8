// Splitting delimited lines into their values.
#include "transfer/delimited_values.h"

namespace {

// Finds which separator a delimited file uses and cuts its lines into values. The character
// find_separator gets from the first line is the one to pass to split_values for every line of
// that file.
constexpr char kQuote = '"';

}  // namespace

char find_separator(std::string_view first_line) {
    bool quoted = false;
    bool semicolon = false, tab = false;
    for (const char c : first_line) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == kQuote) quoted = !quoted;
        if (quoted) continue;
        if (c == ',') return ',';
        semicolon = semicolon || c == ';';
        tab = tab || c == '\t';
    }
    return semicolon ? ';' : tab ? '\t' : ',';
}

void split_values(std::string_view line, char separator, std::vector<std::string>& values) {
    values.clear();
    size_t i = 0;
    for (;;) {
        std::string value;
        // A quote opens a quoted value only as its first character; later in a plain value it is
        // kept as text.
        if (i < line.size() && line[i] == kQuote) {
            for (++i; i < line.size(); ++i) {
                if (line[i] != kQuote) {
                    value.push_back(line[i]);
                } else if (i + 1 < line.size() && line[i + 1] == kQuote) {
                    value.push_back(kQuote);
                    ++i;
                } else {
                    ++i;  // the closing quote
                    break;
                }
            }
        }
        // Text after the closing quote is appended: "a,b"c,d gives a,bc and d.
        const size_t end = line.find(separator, i);
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        value.append(line.substr(i, stop - i));
        values.push_back(std::move(value));
        if (end == std::string_view::npos) return;
        i = end + 1;
    }
}

const char* separator_label(char separator) {
    switch (separator) {
        case ';': return "semicolon";
        case '\t': return "tab";
        default: return "comma";
    }
}
