// The calendar clock: the host's time of day as seconds since 1 January 1970 00:00 UTC, and
// its local date and time, as the C library's time() and localtime() gave them on the PC.
// Tests fix the clock so that what it stamps is known.
#pragma once
#include <cstdint>

namespace machine {

struct CalendarFields {
    int year = 1970;  // four digits
    int month = 0;    // 0 January - 11 December
    int day = 1;      // 1-31
    int weekday = 4;  // 0 Sunday - 6 Saturday
    int hour = 0, minute = 0, second = 0;
};

// Now, cut to an unsigned 32-bit count (right until 2106).
uint32_t calendar_now();
// The local date and time of a count; false (and 1 January 1970 00:00) when the host cannot
// convert it.
bool calendar_local(uint32_t seconds, CalendarFields& out);
// Tests: the clock stands at `seconds` from now on; a negative value gives back the host's.
void calendar_fix(int64_t seconds);

}  // namespace machine
