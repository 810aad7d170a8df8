// The lines of an import file, read whole, and the record of one line.
#include "transfer/import_lines.h"

#include <algorithm>
#include <cstring>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "transfer/transfer_formats.h"

namespace {

// Cuts a stream into lines and turns one line into a record buffer. next_line takes bytes from the
// window between start_ and end_ and calls fill once that window is empty. After the end of the
// data or a read error, fill reads no more. read_import_line keeps no state of its own and hands
// the line to the SDF or the selected-field parser.
constexpr char kEndOfData = 0x1A;  // DOS end of text: nothing after it is data

}  // namespace

void ImportReader::take_text(std::string_view bytes) {
    if (bytes.empty()) return;
    const size_t from = data_.size();
    if (utf16_) utf16_->feed(bytes, data_);
    else data_.append(bytes);
    // The data ends at 1Ah: nothing after it is read.
    const size_t mark = data_.find(kEndOfData, from);
    if (mark != std::string::npos) {
        data_.resize(mark);
        ended_ = true;
    }
}

bool ImportReader::fill() {
    if (ended_ || failed_) return false;
    if (start_ > 0) {
        data_.erase(0, start_);
        start_ = 0;
    }
    const size_t got = std::fread(chunk_.data(), 1, chunk_.size(), stream_);
    const bool at_end = got == 0;
    if (at_end) {
        if (std::ferror(stream_)) failed_ = true;
        ended_ = true;
    }
    std::string_view bytes(chunk_.data(), got);
    if (!started_) {
        // The byte-order mark, if any, is in the first three bytes.
        head_.append(bytes);
        if (!at_end && head_.size() < kUtf8ByteOrderMark.size()) return true;
        started_ = true;
        bytes = head_;
        switch (byte_order_mark(bytes)) {
            case ByteOrderMark::Utf8: bytes.remove_prefix(kUtf8ByteOrderMark.size()); break;
            case ByteOrderMark::Utf16Le:
                utf16_ = std::make_unique<Utf16Decoder>(false);
                bytes.remove_prefix(kUtf16LeByteOrderMark.size());
                break;
            case ByteOrderMark::Utf16Be:
                utf16_ = std::make_unique<Utf16Decoder>(true);
                bytes.remove_prefix(kUtf16BeByteOrderMark.size());
                break;
            case ByteOrderMark::None: break;
        }
    }
    take_text(bytes);
    if (at_end && utf16_) utf16_->finish(data_);
    return !at_end || start_ < data_.size();
}

size_t ImportReader::scan(const char* text, size_t n, Quoting& quoting) const {
    size_t i = 0;
    if (!quoted_) {
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        return i;
    }
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') break;
        switch (quoting) {
            case Quoting::ValueStart:
            case Quoting::QuoteInQuoted:  // a doubled quote, or the value's closing one
                quoting = c == '"'   ? Quoting::Quoted
                          : c == ',' ? Quoting::ValueStart
                                     : Quoting::Unquoted;
                break;
            case Quoting::Quoted:
                if (c == '"') quoting = Quoting::QuoteInQuoted;
                break;
            case Quoting::Unquoted:
                if (c == ',') quoting = Quoting::ValueStart;
                break;
        }
    }
    return i;
}

int ImportReader::next_line(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    bool any = false;
    Quoting quoting = Quoting::ValueStart;
    auto append = [&](const char* from, size_t n) {
        const size_t room = kLongestImportLine - line.size();
        if (n > room) too_long = true;
        line.append(from, n < room ? n : room);
    };
    for (;;) {
        if (start_ == data_.size() && !fill()) break;
        if (start_ == data_.size()) continue;
        if (after_cr_) {
            after_cr_ = false;
            if (data_[start_] == '\n') {  // the LF of a CR LF
                ++start_;
                continue;
            }
        }
        any = true;
        const char* begin = data_.data() + start_;
        const size_t available = data_.size() - start_;
        const size_t taken = scan(begin, available, quoting);
        append(begin, taken);
        start_ += taken;
        if (taken == available) continue;
        after_cr_ = begin[taken] == '\r';
        ++start_;
        if (quoting != Quoting::Quoted) break;
        append(&line_break_, 1);  // a line break inside a quoted value
    }
    if (failed_) return -1;
    return any ? 1 : 0;
}

// About how many lines the file holds, on the high side (a contact's line is hardly ever
// shorter than 16 bytes); the stream is left at its start.
uint32_t lines_expected(FILE* stream) {
    if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
    const long bytes = std::ftell(stream);
    std::rewind(stream);
    if (bytes <= 0) return 0;
    return static_cast<uint32_t>(std::min<long>(bytes / 16, UINT32_MAX));
}

int read_import_line(std::string_view line, uint8_t* record, int format) {
    // The parsers leave the fields a short line does not reach untouched; this makes them empty.
    std::memset(record, 0, kRecordLength);
    if (line.find('\0') != std::string_view::npos) return 1;
    if (format == kFormatSdf) parse_sdf_line(line, record);
    else parse_selected_line(line, record, selected_fields(label_format()));
    return 0;
}
