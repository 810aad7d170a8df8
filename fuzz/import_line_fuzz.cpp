// An import line as any bytes, in SDF, mail-merge or delimited form, with any selection of
// label fields, from a UTF-8 file or a code page 437 one: the parsers write only inside the
// record's field slots and end every value within its slot, and a record read from a line
// writes out as a line that reads back as the same record.
#include <cstddef>
#include <cstdint>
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

void must_end_within_slots(const uint8_t* record) {
    for (const FieldSlot& slot : kSdfFields)
        if (std::memchr(record + slot.offset, 0, static_cast<size_t>(slot.size)) == nullptr)
            abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int format = data[0] % kImportFormatCount;
    const bool utf8 = (data[0] & 0x10) != 0;
    LabelFormat& labels = label_format();
    for (int i = 0; i < kLabelFieldCount; ++i)
        labels.field_flags[i] = ((data[1] | (data[0] & 0xC0) << 2) >> i) & 1;
    std::string line(reinterpret_cast<const char*>(data + 2), size - 2);
    if (utf8) {
        std::string converted;
        utf8_to_cp437(line, converted);
        line = converted;
    }

    // Buffers of exactly the record's length, so that a step past one is a sanitizer report.
    std::vector<uint8_t> record(kRecordLength, 0xA5);
    if (read_import_line(line, record.data(), format) != 0) return 0;
    must_end_within_slots(record.data());

    std::string written;
    write_export_record(written, format, record.data(), selected_fields(labels));
    if (written.size() < 2 || written.compare(written.size() - 2, 2, "\r\n") != 0) abort();
    written.resize(written.size() - 2);
    std::vector<uint8_t> again(kRecordLength, 0x5A);
    if (read_import_line(written, again.data(), format) != 0) abort();
    if (format == kFormatSdf) {
        if (again != record) abort();
    } else {
        const SelectedFields fields = selected_fields(labels);
        for (int i = 0; i < fields.count; ++i) {
            const FieldSlot slot = fields.slots[i];
            if (std::memcmp(again.data() + slot.offset, record.data() + slot.offset,
                            static_cast<size_t>(slot.size)) != 0)
                abort();
        }
    }
    return 0;
}
