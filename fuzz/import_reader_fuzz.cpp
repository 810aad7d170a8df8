// An import file as any bytes, read through the line reader with a read size of 1 to 64 bytes
// (so lines, CR LF pairs and the 1Ah mark fall across reads), with or without quoted values:
// without them (and without a UTF-16 mark) the lines are the file's data after a UTF-8
// byte-order mark up to its first 1Ah, split at CR, LF and CR LF, a last line without its end
// included; and each line, as code page 437 or converted from UTF-8, parses into a record whose
// values end within their slots.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "transfer/import_lines.h"
#include "transfer/transfer_formats.h"
#include "transfer/utf8_text.h"

namespace {

// The lines the reader must give for the data.
std::vector<std::string> expected_lines(std::string_view data) {
    if (data.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        data.remove_prefix(kUtf8ByteOrderMark.size());
    data = data.substr(0, data.find('\x1A'));
    std::vector<std::string> lines;
    while (!data.empty()) {
        const size_t end = data.find_first_of("\r\n");
        lines.emplace_back(data.substr(0, end));
        if (end == std::string_view::npos) break;
        const size_t after = data.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
        data.remove_prefix(after);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t read_size = (data[0] & 0x3F) + 1u;
    const bool utf8 = (data[0] & 0x40) != 0;
    const bool quoted = (data[0] & 0x80) != 0;
    const int format = data[1] % kImportFormatCount;
    LabelFormat& labels = label_format();
    for (int i = 0; i < kLabelFieldCount; ++i) labels.field_flags[i] = (data[1] >> (i % 8)) & 1;
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);

    FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
    if (!stream) return 0;
    ImportReader reader(stream, read_size, quoted);
    std::vector<std::string> lines;
    std::string line, converted;
    bool too_long = false;
    int got = 0;
    std::vector<uint8_t> record(kRecordLength);
    while ((got = reader.next_line(line, too_long)) == 1) {
        if (too_long) abort();  // no input here comes near the limit
        lines.push_back(line);
        std::string_view text = line;
        if (utf8) {
            converted.clear();
            utf8_to_cp437(text, converted);
            text = converted;
        }
        if (read_import_line(text, record.data(), format) != 0) continue;
        for (const FieldSlot& slot : kSdfFields)
            if (!std::memchr(record.data() + slot.offset, 0, static_cast<size_t>(slot.size)))
                abort();
    }
    std::fclose(stream);
    if (got != 0) abort();
    const ByteOrderMark mark = byte_order_mark(file);
    const bool utf16 = mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be;
    if (!quoted && !utf16 && lines != expected_lines(file)) abort();
    return 0;
}
