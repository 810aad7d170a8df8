// A memo record as another program may have written it, any bytes of any length (blank
// truncation restores the blanks past what was stored): after the read's clean-up To, Subject
// and every line end within their slots, and the date text of its time is 24 characters and
// a line feed, whatever the time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "memo/memo_date.h"
#include "memo/memo_record.h"

namespace {

void must_end_within(const uint8_t* record, int offset, int size) {
    if (std::memchr(record + offset, 0, static_cast<size_t>(size)) == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A buffer of exactly the record's length, so that a step past it is a sanitizer report.
    std::vector<uint8_t> record(kMemoRecordLength, ' ');
    std::memcpy(record.data(), data, size < record.size() ? size : record.size());

    memo_clear_trailing_lines(record.data());
    memo_force_terminators(record.data());
    must_end_within(record.data(), kMemoTo.offset, kMemoTo.size);
    must_end_within(record.data(), kMemoSubject.offset, kMemoSubject.size);
    for (int line = 0; line < kMemoLineCount; ++line)
        must_end_within(record.data(), kMemoLinesOffset + line * kMemoLineSize, kMemoLineSize);

    char date[kDateTextSize];
    memo_date_text(memo_time(record.data()), date);
    if (std::strlen(date) != kDateTextSize - 1 || date[kDateTextSize - 2] != '\n') abort();
    return 0;
}
