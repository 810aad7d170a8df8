// The calendar clock on the host's time() and localtime_r().
#include "platform/host/calendar.h"

#include <time.h>

namespace machine {

namespace {
// Below zero the host's clock is used; 0 itself is a fixed time.
int64_t g_fixed = -1;
}

uint32_t calendar_now() {
    if (g_fixed >= 0) return static_cast<uint32_t>(g_fixed);
    return static_cast<uint32_t>(::time(nullptr));
}

bool calendar_local(uint32_t seconds, CalendarFields& out) {
    // Reset before the conversion, so a failure leaves the defaults and not the caller's old
    // values.
    out = CalendarFields{};
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return false;
    // tm_year counts from 1900, so 126 gives 2026; tm_mon already starts at 0.
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon;
    out.day = local.tm_mday;
    out.weekday = local.tm_wday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    return true;
}

void calendar_fix(int64_t seconds) { g_fixed = seconds; }

}  // namespace machine
