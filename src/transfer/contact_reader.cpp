// Import files contact by contact.
#include "transfer/contact_reader.h"

#include <cctype>
#include <cstring>

#include "transfer/delimited_values.h"
#include "transfer/utf8_text.h"

// Reads an import file and gives one record for each successful call of next. Each line passes
// through next_line, which converts it to code page 437, except that a vCard's lines go on
// unconverted to vcard_, where they are gathered into cards. For the delimited formats the first
// line settles the separator and the header state, which next keeps for all later lines.
// file_charset has to run before a reader is made on the stream, because it may read the stream
// through and rewind it, and the settings need its answer.
ContactReader::ContactReader(FILE* stream, const ReaderSettings& settings)
    : reader_(stream, 1 << 16,
              settings.format == kFormatMailMerge || settings.format == kFormatDelimited ||
                  settings.format == kFormatCsv),
      settings_(settings),
      vcard_(settings.charset) {
    // A header row's street may hold two lines; every other value gets a blank for the break.
    reader_.keep_line_breaks(true);
}

namespace {

void breaks_to_blanks(std::string& value) {
    for (char& c : value)
        if (c == '\n') c = ' ';
}

}  // namespace

// The next line of the file, converted into code page 437 (a vCard's lines stay as they are:
// each value has its own character set). 1, 0 at the end, -1 when the file could not be read,
// 2 for a line that is not text.
int ContactReader::next_line(std::string& text) {
    bool too_long = false;
    const int got = reader_.next_line(raw_, too_long);
    if (got != 1) return got;
    // Counted before the checks below, so a refused line has its number too and line() can name
    // it.
    ++lines_read_;
    // The line reader has taken the byte-order mark off.
    const std::string_view bytes = raw_;
    if (too_long) {
        why_ = "is over a megabyte";
        return 2;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        why_ = "is not text";
        return 2;
    }
    text.clear();
    if (settings_.format == kFormatVcard) {
        text.assign(bytes);
        return 1;
    }
    // Added line by line here; for a vCard file this is not reached, and next_card sets the count
    // itself.
    counts_.unconverted += static_cast<long>(text_to_cp437(settings_.charset, bytes, text));
    return 1;
}

// Feeds lines to vcard_ until one completes a card. A refused line ends the call with 2, and the
// next call goes on with the line after it. At the end of the file finish may still give a last
// card; that returns 1, and a later call reports the end.
int ContactReader::next_card(uint8_t* record) {
    ContactTexts texts;
    for (;;) {
        const int got = next_line(converted_);
        if (got == 2) {
            line_ = lines_read_;
            ++counts_.refused;
            return 2;
        }
        if (got < 0) return -1;
        const int ended = got == 0 ? vcard_.finish(texts) : vcard_.feed(converted_, texts);
        if (ended) {
            line_ = vcard_.card_line();
            ++counts_.lines;
            // Assigned, not added: next_line adds nothing for a vCard file, so the figure vcard_
            // keeps is the whole count.
            counts_.unconverted = vcard_.unconverted();
            contact_to_record(texts, true, line_, record, counts_);
            return 1;
        }
        if (got == 0) {
            counts_.unconverted = vcard_.unconverted();
            return 0;
        }
    }
}

// The loop runs a second time only to pass over a header row; otherwise each pass returns a
// contact, a refusal, the end or a failure.
int ContactReader::next(uint8_t* record) {
    if (settings_.format == kFormatVcard) return next_card(record);
    for (;;) {
        const int got = next_line(converted_);
        line_ = lines_read_;
        if (got == 0 || got < 0) return got;
        if (got == 2) {
            ++counts_.refused;
            return 2;
        }
        if (settings_.format == kFormatSdf) {
            std::memset(record, 0, kRecordLength);
            parse_sdf_line(converted_, record);
            ++counts_.lines;
            return 1;
        }
        if (first_) {
            first_ = false;
            separator_ = find_separator(converted_);
            split_values(converted_, separator_, values_);
            header_ = read_header(values_, columns_);
            if (header_) continue;
        } else {
            split_values(converted_, separator_, values_);
        }
        ++counts_.lines;
        // Only a kStreet column under a header row keeps its line breaks, since map_row can make
        // two address lines of them. Values past the header's columns, and those of a file without
        // a header, get blanks.
        for (size_t i = 0; i < values_.size(); ++i)
            if (!header_ || i >= columns_.columns.size() ||
                columns_.columns[i].role != ColumnRole::kStreet)
                breaks_to_blanks(values_[i]);
        ContactTexts texts;
        if (header_) {
            map_row(columns_, values_, texts);
            contact_to_record(texts, true, line_, record, counts_);
        } else {
            // Positional: the values follow the fields the Design screen selects.
            std::memset(record, 0, kRecordLength);
            const SelectedFields& fields = settings_.fields;
            // Stops at the shorter of the two lists: surplus values are dropped, and fields
            // without a value stay zero from the memset.
            for (int i = 0; i < fields.count && static_cast<size_t>(i) < values_.size(); ++i) {
                const FieldSlot slot = fields.slots[i];
                const std::string value = slot.offset == kZip.offset
                                              ? us_zip_form(values_[static_cast<size_t>(i)])
                                              : values_[static_cast<size_t>(i)];
                contact_store_value(record, slot, value, line_, counts_);
            }
        }
        return 1;
    }
}

int format_of_extension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "lists.d/names" has its dot at 5 and its
    // slash at 7, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
    std::string extension;
    for (const char c : path.substr(dot + 1))
        extension.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    struct Known {
        const char* extension;
        int format;
    };
    constexpr Known kKnown[] = {
        {"sdf", kFormatSdf},   {"mlr", kFormatMailMerge}, {"del", kFormatDelimited},
        {"asc", kFormatAscii}, {"csv", kFormatCsv},       {"txt", kFormatCsv},
        {"tsv", kFormatCsv},   {"vcf", kFormatVcard},     {"vcard", kFormatVcard}};
    for (const Known& k : kKnown)
        if (extension == k.extension) return k.format;
    return -1;
}

TextCharset file_charset(FILE* stream, TextCharset chosen, bool& readable) {
    readable = true;
    if (chosen != TextCharset::kAuto) return chosen;
    constexpr char kEndOfData = 0x1A;
    Utf8Check check;
    bool has_mark = false;
    std::vector<char> chunk(1 << 16);
    bool first = true;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), stream)) > 0) {
        std::string_view bytes(chunk.data(), got);
        if (first) {
            const ByteOrderMark mark = byte_order_mark(bytes);
            has_mark = mark != ByteOrderMark::None;
            // The line reader gives UTF-16 text as UTF-8.
            if (mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be) break;
        }
        first = false;
        // With no 1Ah in the chunk, end is npos and substr takes the whole chunk; otherwise only
        // the bytes before the mark are checked.
        const size_t end = bytes.find(kEndOfData);
        check.feed(bytes.substr(0, end));
        // A character cut between two reads goes on in the next one.
        if (end != std::string_view::npos || check.broken()) break;
    }
    // Must come before clearerr and rewind, since both reset the stream's error flag and a failed
    // read would go unnoticed.
    readable = !std::ferror(stream);
    std::clearerr(stream);
    std::rewind(stream);
    return import_charset(chosen, has_mark, check.valid(), check.non_ascii());
}
