// The lines of an import file, read whole, and the record of one line.
#include "transfer/import_lines.h"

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

bool ImportReader::fill() {
    if (ended_ || failed_) return false;
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    const size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
    if (got == 0) {
        if (std::ferror(stream_)) failed_ = true;
        ended_ = true;
        return false;
    }
    // The data ends at 1Ah: nothing after it is read.
    if (const void* mark = std::memchr(buffer_.data() + end_, kEndOfData, got)) {
        end_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_.data());
        ended_ = true;
        return true;
    }
    end_ += got;
    return true;
}

int ImportReader::next_line(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    bool any = false;
    for (;;) {
        if (start_ == end_ && !fill()) break;
        // When 1Ah is the first byte read, fill returns true with nothing to take; the next round
        // then ends the loop.
        if (start_ == end_) continue;
        any = true;
        const char* begin = buffer_.data() + start_;
        const size_t available = end_ - start_;
        const void* newline = std::memchr(begin, '\n', available);
        const size_t take =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - begin) : available;
        const size_t room = kLongestImportLine - line.size();
        if (take > room) too_long = true;
        line.append(begin, take < room ? take : room);
        // Bytes past the limit are stepped over too, so the next call starts on the next line and
        // not inside this one.
        start_ += take;
        if (newline) {
            ++start_;
            break;
        }
    }
    if (failed_) return -1;
    if (!any) return 0;
    // Dropped only after the loop, because the CR and its LF may come from different reads.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 1;
}

int read_import_line(std::string_view line, uint8_t* record, int format) {
    // The parsers leave the fields a short line does not reach untouched; this makes them empty.
    std::memset(record, 0, kRecordLength);
    if (line.find('\0') != std::string_view::npos) return 1;
    if (format == kFormatSdf) parse_sdf_line(line, record);
    else parse_selected_line(line, record, selected_fields(label_format()));
    return 0;
}
