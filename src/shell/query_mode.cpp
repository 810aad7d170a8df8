// The query mode: converts TEXT to code page 437, looks the list up and prints the matches.
#include "shell/query_mode.h"

#include <cstring>
#include <vector>

#include "core/mailing_list.h"
#include "platform/dos_names.h"
#include "platform/record_manager.h"
#include "platform/utf8.h"
#include "store/list_query.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitOutput = 74;

// The columns of the tab format, in order.
struct Column {
    const char* name;
    FieldSlot slot;
};
constexpr Column kColumns[] = {
    {"Last", kLast}, {"First", kFirst}, {"Company", kCompany}, {"Phone #1", kPhone1},
    {"City", kCity}, {"State", kState}, {"Zip", kZip},
};

std::string field_utf8(const uint8_t* record, FieldSlot slot) {
    const char* text = field_text(record, slot);
    return machine::cp437_text_to_utf8(text, strnlen(text, static_cast<size_t>(slot.size)));
}

std::string tab_line(const uint8_t* record) {
    std::string line;
    for (const Column& column : kColumns) {
        if (!line.empty() || column.name != kColumns[0].name) line += '\t';
        line += record ? field_utf8(record, column.slot) : column.name;
    }
    return line + '\n';
}

// The one line a list that cannot be read gets, by the record manager's status.
std::string unreadable_line(const std::string& name, int status) {
    const std::string list = list_name_base(name);
    switch (status) {
        case kStatusFileNotFound: return list + ": no such list in " + dos::home();
        case kStatusInvalidFileName:
            return "'" + name + "' is not a list name (1 to 8 letters or digits)";
        case kStatusNotKeyedFile: return list + ": not a mailing list, or damaged";
        case kStatusFileBusy: return list + ": held by another program; try again";
        case kStatusAccessDenied: return list + ": permission denied";
        default:
            return list + ": cannot be read (record manager status " + std::to_string(status) + ")";
    }
}

bool put(const std::string& text, std::FILE* out) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Writes the matches in the line's format; false when `out` could not take all of it.
bool write_matches(const std::vector<ContactRecord>& matches, std::FILE* out) {
    bool ok = put(tab_line(nullptr), out);
    for (size_t i = 0; ok && i < matches.size(); ++i) ok = put(tab_line(matches[i].data()), out);
    return ok && std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

int run_query(const CommandLine& line, const std::string& home_error, std::FILE* out,
              std::FILE* err) {
    std::string prefix;
    const machine::TextConversion converted =
        machine::cp437_text_from_utf8(line.query_text, prefix);
    if (converted == machine::TextConversion::Malformed) {
        std::fprintf(err, "penroster: TEXT is not UTF-8 text\n");
        return kExitUsage;
    }
    if (!home_error.empty()) {
        std::fprintf(err, "penroster: %s: no such list (%s)\n",
                     list_name_base(line.list_name).c_str(), home_error.c_str());
        return kQueryNoList;
    }
    std::vector<ContactRecord> matches;
    int status = kStatusInvalidFileName;
    if (list_name_valid(line.list_name)) {
        // A TEXT with a character no record can hold matches nothing, in a list that must
        // still exist and be readable.
        status = converted == machine::TextConversion::Converted
                     ? list_query(line.list_name, prefix, matches)
                     : list_check(line.list_name);
    }
    if (status != kStatusOk) {
        std::fprintf(err, "penroster: %s\n", unreadable_line(line.list_name, status).c_str());
        return kQueryNoList;
    }
    if (!write_matches(matches, out)) {
        std::fprintf(err, "penroster: cannot write to standard output\n");
        return kExitOutput;
    }
    return matches.empty() ? kQueryNoMatch : kQueryMatched;
}
