// The file-name prompt, the list calls and the progress count of export and import.
#include "transfer/transfer_files.h"

#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/bda.h"
#include "platform/machine/machine.h"
#include "transfer/transfer_formats.h"
#include "tui/screen.h"

namespace {

constexpr int kNameLength = 8;
constexpr int kPromptRow = 22;
constexpr uint32_t kTicksBetweenCounts = 4;  // about 4.5 redraws a second

// A plain DOS file name without extension: 1-8 characters DOS allows in names. Wildcards,
// blanks, dots, drive and path characters are refused, so the file can only be one in the
// program's directory.
bool plain_transfer_name(const char* name) {
    const size_t length = strnlen(name, kNameLength + 1);
    if (length == 0 || length > static_cast<size_t>(kNameLength)) return false;
    for (size_t i = 0; i < length; ++i)
        if (!dos::name_char(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

uint32_t pc_ticks() {
    return machine::peek_dword(bda::kTicks);  // the read brings the count up to date
}

}  // namespace

int ask_transfer_file_name(const char* label, int format, std::string& name) {
    char typed[kNameLength + 1] = {};
    prompt_line(label, kNameLength, typed, 1);
    typed[kNameLength] = '\0';
    if (typed[0] == '\0') return 0;
    if (!plain_transfer_name(typed)) {
        error_box(kStatusInvalidFileName);
        return -1;
    }
    name = std::string(typed) + format_extension(format);
    return 1;
}

int return_to_position(const ListPlace& place, int index) {
    if (place.known) {
        PlacedRecord placed;
        const int status = read_list_place(place, index, placed);
        if (status == kStatusOk && !is_header_record(placed.record)) {
            take_placed_record(placed, status);
            return status;
        }
    }
    const int status = list_first_contact(index);
    // A list without contacts under the index leaves no contact on show.
    AppState& a = app();
    if (status != kStatusOk || is_header_record(a.working_record))
        std::memset(a.working_record, 0, sizeof a.working_record);
    return status;
}

ProgressTicks::ProgressTicks() : last_(pc_ticks()) {}

bool ProgressTicks::due() {
    // A record or a line takes microseconds: looking at the clock for one in 64 of them still
    // redraws the count as often, without a read of the clock for each.
    constexpr unsigned kCallsPerTickLook = 64;
    if (++calls_ % kCallsPerTickLook != 0) return false;
    const uint32_t now = pc_ticks();
    // The count wraps at midnight: any change of more than the interval either way is due.
    const uint32_t passed = now >= last_ ? now - last_ : last_ - now;
    if (passed < kTicksBetweenCounts) return false;
    last_ = now;
    return true;
}

void show_export_count(long count) {
    const ColourScheme& c = colours();
    char text[40];
    std::snprintf(text, sizeof text, "Records exported : %-10ld", count);
    print_at(kPromptRow, 10, c.screen_foreground, c.screen_background, text);
}

void clear_prompt_row() {
    const ColourScheme& c = colours();
    char blanks[71];
    std::memset(blanks, ' ', 70);
    blanks[70] = '\0';
    print_at(kPromptRow, 10, c.screen_foreground, c.screen_background, blanks);
}
