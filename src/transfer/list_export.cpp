// Command-line exports of a named list.
#include "transfer/list_export.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "core/list_handle.h"
#include "core/mailing_list.h"
#include "core/record_fields.h"
#include "platform/host/host_output.h"
#include "transfer/contact_reader.h"
#include "transfer/contact_values.h"
#include "transfer/utf8_text.h"
#include "transfer/vcard_write.h"

namespace {

constexpr size_t kStreamBuffer = 1 << 16;
constexpr long kProgressEvery = 10000;

// A short write counts as failure, and an empty string succeeds because 0 equals 0. The stream is
// buffered, so a full disk may show up only at the later commit.
bool put(FILE* stream, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

// The file of the record's card in a directory export: its UID, with "-2", "-3" for a second
// and third contact of the same UID in one export.
std::string card_file(const std::string& directory, const std::string& uid) {
    return directory + (directory.back() == '/' ? "" : "/") + uid + ".vcf";
}

}  // namespace

void write_csv_header(std::string& out) {
    for (int i = 0; i < kRecordFieldCount; ++i) {
        if (i > 0) out.push_back(',');
        write_delimited_value(out, field_caption(kRecordFields[i].slot));
    }
    out.append("\r\n");
}

// Walks kRecordFields in the same order as write_csv_header, so each value falls under its
// caption; a change to one loop must be made in the other.
void write_csv_record(std::string& out, const uint8_t* record) {
    for (int i = 0; i < kRecordFieldCount; ++i) {
        if (i > 0) out.push_back(',');
        write_delimited_value(out, field_string(record, kRecordFields[i].slot));
    }
    out.append("\r\n");
}

ListExportResult export_list(const std::string& name, const ListExportOptions& options) {
    ListExportResult result;
    ListHandle list;
    result.status = list.open(name.c_str(), kIndexLastName);
    if (result.status != kStatusOk) return result;
    const bool own_format = options.format >= kFormatSdf && options.format <= kFormatAscii;
    TextCharset charset = options.charset;
    if (charset == TextCharset::kAuto)
        charset = own_format ? TextCharset::kCp437 : TextCharset::kUtf8;
    // Comes last so that it overrides even a charset the caller chose. With kAuto, SDF gets code
    // page 437 and CSV gets UTF-8.
    if (options.format == kFormatVcard) charset = TextCharset::kUtf8;

    machine::HostOutput file;
    // Reads errno before anything else can change it, and falls back to EIO when it is 0. Callers
    // set errno to 0 before the file calls, so that an old error is not reported.
    auto fail = [&result](const std::string& path) {
        result.error = errno ? errno : EIO;
        result.failed_path = path;
        return result;
    };
    if (!options.directory) {
        errno = 0;
        if (!file.open(options.output)) return fail(options.output);
        // Has to come before the first write: setvbuf is only valid on a stream not yet used.
        std::setvbuf(file.stream(), nullptr, _IOFBF, kStreamBuffer);
    } else {
        errno = 0;
        if (!machine::host_make_directory(options.output)) return fail(options.output);
    }
    std::string line, encoded;
    if (options.format == kFormatCsv) {
        // The mark is put in first and the converted header follows it, so cp437_to_text has to
        // append to its output.
        if (options.byte_order_mark && charset == TextCharset::kUtf8) encoded = kUtf8ByteOrderMark;
        write_csv_header(line);
        cp437_to_text(charset, line, encoded);
        errno = 0;
        if (!put(file.stream(), encoded)) return fail(options.output);
    }
    std::map<std::string, int> uids;
    uint8_t record[kRecordLength];
    int status = list.first(record);
    while (status == kStatusOk) {
        line.clear();
        encoded.clear();
        if (options.format == kFormatVcard) {
            std::string uid = vcard_uid(record);
            // Counted under the UID without suffix: three records with UID x give x, x-2 and x-3.
            // The suffixed UID goes into the card as well as into its file name.
            const int seen = ++uids[uid];
            if (seen > 1) uid += "-" + std::to_string(seen);
            write_vcard(encoded, record, options.vcard_version, uid);
            if (options.directory) {
                machine::HostOutput card;
                const std::string path = card_file(options.output, uid);
                errno = 0;
                if (!card.open(path) || !put(card.stream(), encoded) || card.commit() != 0)
                    return fail(path);
                // Leaves nothing for the write to the shared stream below, which is not open in a
                // directory export.
                encoded.clear();
            }
        } else {
            if (options.format == kFormatCsv) write_csv_record(line, record);
            else write_export_record(line, options.format, record, options.fields);
            result.unconverted += static_cast<long>(cp437_to_text(charset, line, encoded));
        }
        errno = 0;
        if (!encoded.empty() && !put(file.stream(), encoded)) return fail(options.output);
        ++result.written;
        if (options.progress && result.written % kProgressEvery == 0)
            options.progress(result.written);
        status = list.next(record);
    }
    // The loop also stops on a read error. Returning here skips the commit, so a partly written
    // file does not replace the target.
    if (status != kStatusEndOfFile) {
        result.status = status;
        return result;
    }
    errno = 0;
    if (!options.directory && file.commit() != 0) return fail(options.output);
    return result;
}
