// The query mode: converts TEXT to code page 437, looks the list up and prints the matches.
#include "shell/query_mode.h"

#include <cstring>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "labels/label_lines.h"
#include "lists/list_query.h"
#include "platform/host/dos_names.h"
#include "platform/host/utf8.h"
#include "platform/keyed/record_manager.h"
#include "settings/config.h"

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

std::string tab_line(const uint8_t* record) {
    std::string line;
    for (const Column& column : kColumns) {
        if (!line.empty() || column.name != kColumns[0].name) line += '\t';
        line += record ? field_utf8(record, column.slot) : column.name;
    }
    return line + '\n';
}

}  // namespace

std::string field_utf8(const uint8_t* record, FieldSlot slot) {
    const char* text = field_text(record, slot);
    return machine::cp437_text_to_utf8(text, strnlen(text, static_cast<size_t>(slot.size)));
}

std::string unreadable_line(const std::string& name, int status) {
    const std::string list = list_name_base(name);
    switch (status) {
        case kStatusFileNotFound: return list + ": no such list in " + dos::home();
        case kStatusInvalidFileName:
            // A sound name refused by the store names something that is not a plain file
            // (a directory, a FIFO, a dangling link).
            if (list_name_valid(name)) return list + ": not a mailing list, or damaged";
            return "'" + name + "' is not a list name (1 to 8 letters or digits)";
        case kStatusNotKeyedFile: return list + ": not a mailing list, or damaged";
        case kStatusFileBusy: return list + ": held by another program; try again";
        case kStatusAccessDenied: return list + ": permission denied";
        default:
            return list + ": cannot be read (record manager status " + std::to_string(status) + ")";
    }
}

void load_label_format() {
    if (config_read() != 1) config_defaults();
}

namespace {

// The address block of a contact: the lines of its printed label, each without its trailing
// blanks, in UTF-8; lines left empty (an empty field the format selects) are left out, so a
// blank line only ever separates two blocks.
std::string address_block(const uint8_t* record, const LabelFormat& format) {
    std::string block;
    for (const std::string& line : label_lines(record, format)) {
        size_t length = line.size();
        while (length > 0 && line[length - 1] == ' ') --length;
        if (length == 0) continue;
        block += machine::cp437_text_to_utf8(line.data(), length);
        block += '\n';
    }
    return block;
}

bool put(const std::string& text, std::FILE* out) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool write_table(const std::vector<ContactRecord>& matches, std::FILE* out) {
    bool ok = put(tab_line(nullptr), out);
    for (size_t i = 0; ok && i < matches.size(); ++i) ok = put(tab_line(matches[i].data()), out);
    return ok;
}

// A contact whose label has no line that is not empty gives no block.
bool write_addresses(const std::vector<ContactRecord>& matches, std::FILE* out) {
    const LabelFormat& format = label_format();
    bool ok = true;
    bool first = true;
    for (size_t i = 0; ok && i < matches.size(); ++i) {
        const std::string block = address_block(matches[i].data(), format);
        if (block.empty()) continue;
        if (!first) ok = put("\n", out);
        ok = ok && put(block, out);
        first = false;
    }
    return ok;
}

// Writes the matches in the line's format; false when `out` could not take all of it.
bool write_matches(const CommandLine& line, const std::vector<ContactRecord>& matches,
                   std::FILE* out) {
    const bool ok = line.format == QueryFormat::kAddress ? write_addresses(matches, out)
                                                         : write_table(matches, out);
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
        const std::string message =
            list_name_base(line.list_name) + ": no such list (" + home_error + ")";
        std::fprintf(err, "penroster: %s\n", machine::terminal_safe(message).c_str());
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
        std::fprintf(err, "penroster: %s\n",
                     machine::terminal_safe(unreadable_line(line.list_name, status)).c_str());
        return kQueryNoList;
    }
    if (line.format == QueryFormat::kAddress) load_label_format();
    if (!write_matches(line, matches, out)) {
        std::fprintf(err, "penroster: cannot write to standard output\n");
        return kExitOutput;
    }
    return matches.empty() ? kQueryNoMatch : kQueryMatched;
}
