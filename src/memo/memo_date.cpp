// The date text of a memo time.
#include "memo/memo_date.h"

#include <cstdio>

#include "platform/host/calendar.h"

namespace {
// Every name has three letters, which keeps the fields after it at fixed positions.
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An outlier takes the nearer end: month 12 reads kMonths[11], not past the table.
int within(int value, int low, int high) { return value < low ? low : value > high ? high : value; }
}  // namespace

void memo_date_text(uint32_t seconds, char out[kDateTextSize]) {
    machine::CalendarFields t;
    machine::calendar_local(seconds, t);
    // The clamps also bound the widths: 3+1+3+1+2+1+8+1+4 = 24 characters, so line feed and NUL
    // exactly fill kDateTextSize.
    std::snprintf(out, kDateTextSize, "%s %s %02d %02d:%02d:%02d %04d\n",
                  kWeekdays[within(t.weekday, 0, 6)], kMonths[within(t.month, 0, 11)],
                  within(t.day, 1, 31), within(t.hour, 0, 23), within(t.minute, 0, 59),
                  within(t.second, 0, 60), within(t.year, 0, 9999));
}
