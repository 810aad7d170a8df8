// The state and ZIP checks of the record form, and the F5 switch between the US and the
// Canadian form of the Zip field.
//
// Invariants:
//  1. Both checks only warn (messages 60 and 61 in the error box); neither changes the record
//     nor the form's field order.
//  2. The ZIP prefix table has exactly one entry for every prefix 0-999, built at compile time
//     from the ranges below, which cover 0-999 without a gap or an overlap. A prefix read from
//     a Zip outside 0-999 (a Canadian "-12") has no state assigned: it looks up nothing.
#include "lists/validation.h"

#include <array>
#include <cstring>

#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "lists/record_panel.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/strings.h"
#include "tui/video.h"

namespace {

constexpr int kMessageBadState = 60;
constexpr int kMessageZipMismatch = 61;

// Every two adjacent letters not separated by "-" form an accepted code (54 in all). The
// check is a plain substring search, so a single letter of the list, or a pair holding one of
// its "-", passes too.
constexpr char kStateList[] =
    "MOKSCARINMNVTNCOHIDCTX-NE-FLAL-NDE-GAZ-WAKY-WIL-MIA-GWVA-MSD-OR-MD-ME-MA-NH-MT-NY-NJ-WY-"
    "PA-PR-WT-UT";
static_assert(sizeof kStateList - 1 == 99, "the state list is 99 characters");

// The states of the ZIP prefixes, as ranges of the first three digits. "  " is a prefix no
// state is assigned to.
struct ZipRange {
    int first, last;
    char state[3];
};

constexpr ZipRange kZipRanges[] = {
    {0, 5, "  "},     {6, 9, "PR"},     {10, 27, "MA"},   {28, 29, "RI"},   {30, 38, "NH"},
    {39, 49, "ME"},   {50, 59, "VT"},   {60, 69, "CT"},   {70, 89, "NJ"},   {90, 149, "NY"},
    {150, 196, "PA"}, {197, 199, "DE"}, {200, 205, "DC"}, {206, 219, "MD"}, {220, 246, "VA"},
    {247, 268, "WV"}, {269, 269, "  "}, {270, 289, "NC"}, {290, 299, "SC"}, {300, 319, "GA"},
    {320, 342, "FL"}, {343, 345, "  "}, {346, 346, "FL"}, {347, 349, "  "}, {350, 369, "AL"},
    {370, 385, "TN"}, {386, 397, "MS"}, {398, 399, "  "}, {400, 427, "KY"}, {428, 429, "  "},
    {430, 458, "OH"}, {459, 459, "  "}, {460, 479, "IN"}, {480, 499, "MI"}, {500, 528, "IA"},
    {529, 529, "  "}, {530, 549, "WI"}, {550, 567, "MN"}, {568, 569, "  "}, {570, 577, "SD"},
    {578, 579, "  "}, {580, 588, "ND"}, {589, 589, "  "}, {590, 599, "MT"}, {600, 629, "IL"},
    {630, 658, "MO"}, {659, 659, "  "}, {660, 679, "KS"}, {680, 693, "NE"}, {694, 699, "  "},
    {700, 714, "LA"}, {715, 715, "  "}, {716, 729, "AR"}, {730, 749, "OK"}, {750, 799, "TX"},
    {800, 816, "CO"}, {817, 819, "  "}, {820, 831, "WY"}, {832, 838, "ID"}, {839, 839, "  "},
    {840, 847, "UT"}, {848, 849, "  "}, {850, 865, "AZ"}, {866, 869, "  "}, {870, 884, "NM"},
    {885, 888, "  "}, {889, 898, "NV"}, {899, 899, "  "}, {900, 966, "CA"}, {967, 968, "HI"},
    {969, 969, "GW"}, {970, 979, "OR"}, {980, 994, "WA"}, {995, 999, "AK"},
};

constexpr int kZipPrefixes = 1000;

// The ranges follow each other without a gap from 0 to 999.
constexpr bool ranges_cover_table() {
    int next = 0;
    for (const ZipRange& r : kZipRanges) {
        if (r.first != next || r.last < r.first) return false;
        next = r.last + 1;
    }
    return next == kZipPrefixes;
}
static_assert(ranges_cover_table(), "the ZIP ranges cover 0-999 exactly once");

using ZipEntry = std::array<char, 3>;
using ZipTable = std::array<ZipEntry, kZipPrefixes>;

constexpr ZipTable build_zip_table() {
    ZipTable table{};
    for (const ZipRange& r : kZipRanges)
        for (int n = r.first; n <= r.last; ++n)
            table[static_cast<size_t>(n)] = ZipEntry{r.state[0], r.state[1], '\0'};
    return table;
}

constexpr ZipTable kZipTable = build_zip_table();
static_assert(kZipTable[39][0] == 'M' && kZipTable[39][1] == 'E', "Maine starts at 039");
static_assert(kZipTable[346][0] == 'F' && kZipTable[969][1] == 'W', "single-prefix states");
static_assert(kZipTable[999][0] == 'A' && kZipTable[999][1] == 'K', "Alaska ends the table");

constexpr ZipEntry kUnassigned{' ', ' ', '\0'};

// The State field in upper case (letters a-z only), bounded by its slot.
void upper_state(const uint8_t* record, char out[3]) {
    const char* state = field_text(record, kState);
    out[0] = out[1] = out[2] = '\0';
    for (int i = 0; i < 2 && state[i] != '\0'; ++i) {
        const char c = state[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
    }
}

// The first three characters of the Zip read as the C library's atoi reads a text: leading
// blanks skipped, an optional sign, digits up to the first other character, 0 for none.
int zip_prefix(const char* zip) {
    char head[4] = {};
    std::memcpy(head, zip, strnlen(zip, 3));
    const char* p = head;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    int sign = 1;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
    int value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return sign * value;
}

// The Zip edited again in the other form at its place in the record panel.
int edit_zip_again(char* zip, bool was_canadian) {
    set_cursor(13, 36);
    if (was_canadian) {
        put_cells(10, ' ', 1, 7);
        zip[3] = '\0';
        return field_input(
            10, zip, {.extra_key = key::kPassEnd, .kind = kFieldPicture, .picture = "99999-9999"});
    }
    put_cells(10, ' ', 1, 0);
    put_cells(7, ' ', 1, 7);
    zip[5] = '\0';
    // In the Canadian form F5 has no ending code: it is refused with a beep.
    return field_input(7, zip, {.upper_case = true, .kind = kFieldPicture, .picture = "XXX-XXX"});
}

}  // namespace

const char* zip_prefix_state(int prefix) {
    if (prefix < 0 || prefix >= kZipPrefixes) return kUnassigned.data();
    return kZipTable[static_cast<size_t>(prefix)].data();
}

bool state_is_accepted(const char* upper_state) {
    return upper_state[0] == '\0' || find_substring(upper_state, kStateList) >= 0;
}

void check_state() {
    char state[3];
    upper_state(app().working_record, state);
    if (state[0] == '\0') return;
    if (!state_is_accepted(state)) error_box(kMessageBadState);
}

int check_zip(int code) {
    return check_zip(code, zip_is_canadian(field_text(app().working_record, kZip)));
}

int check_zip(int code, bool edited_canadian) {
    uint8_t* record = app().working_record;
    char* zip = field_text(record, kZip);
    zip[kZip.size - 1] = '\0';
    if (code == key::kPassEnd) return edit_zip_again(zip, edited_canadian);

    char state[3];
    upper_state(record, state);
    if (state[0] == '\0') return code;
    if (std::strcmp(zip_prefix_state(zip_prefix(zip)), state) != 0) error_box(kMessageZipMismatch);
    return code;
}
