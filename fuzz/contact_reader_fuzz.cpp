// An import file as any bytes, read contact by contact in every format the import knows (SDF,
// mail-merge, delimited, CSV with or without a header row, vCard) and every code page: each
// contact's values end within their slots (NUL-terminated, the rest of the slot zero), the
// counts never go below zero, and the reader always comes to the end of the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/record_fields.h"
#include "transfer/contact_reader.h"

namespace {

constexpr int kFormats[] = {kFormatSdf, kFormatMailMerge, kFormatDelimited, kFormatCsv,
                            kFormatVcard};
constexpr TextCharset kCharsets[] = {TextCharset::kUtf8, TextCharset::kWindows1252,
                                     TextCharset::kCp437};

void check_record(const uint8_t* record) {
    for (const RecordField& field : kRecordFields) {
        const uint8_t* slot = record + field.slot.offset;
        const void* end = std::memchr(slot, 0, static_cast<size_t>(field.slot.size));
        if (!end) std::abort();
        for (const uint8_t* p = static_cast<const uint8_t*>(end);
             p < slot + field.slot.size; ++p)
            if (*p != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (!stream) return 0;
    ReaderSettings settings;
    settings.format = kFormats[data[0] % 5];
    settings.charset = kCharsets[(data[0] / 5) % 3];
    LabelFormat labels{};
    for (int i = 0; i < kLabelFieldCount; ++i) labels.field_flags[i] = (data[0] >> (i % 8)) & 1;
    settings.fields = selected_fields(labels);
    ContactReader reader(stream, settings);
    uint8_t record[kRecordLength];
    long contacts = 0;
    int got = 0;
    while ((got = reader.next(record)) != 0) {
        if (got < 0) break;
        if (got == 1) {
            check_record(record);
            ++contacts;
        }
        if (contacts > static_cast<long>(size) + 1) std::abort();  // more contacts than bytes
    }
    const ImportCounts& counts = reader.counts();
    if (counts.cut < 0 || counts.unconverted < 0 || counts.refused < 0) std::abort();
    std::fclose(stream);
    return 0;
}
