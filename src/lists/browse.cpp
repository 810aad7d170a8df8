// Browsing and search through the loaded list in the order of the active index.
//
// Invariants:
//  1. Every call goes to the loaded list through list_call: list_position_block, the working
//     record as data buffer with the record length 228, key_buffer, the index asked for.
//  2. The header record is never left as the record reached while a contact can be reached:
//     each step, search and reposition that lands on it moves on past it.
//  3. After a step or a search the record panel shows the working record, which is the record
//     at the file's position (a failed call leaves both as they were).
#include "lists/browse.h"

#include <cstring>

#include "core/colours.h"
#include "core/help_texts.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_menu.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/record_panel.h"
#include "platform/keyed/record_manager.h"
#include "tui/menu.h"
#include "tui/video.h"

namespace {

constexpr int kLowBeepFrequency = 100;
constexpr int kLowBeepTicks = 5;

// The search prompts by index; the width is the index's key length.
struct SearchPrompt {
    const char* label;
    int width;
};
constexpr SearchPrompt kSearchPrompts[kIndexCount] = {
    {"Last Name : ", 15},
    {"      Key : ", 6},
    {"  Company : ", 15},
    {" Zip Code : ", 5},
};
static_assert(kSearchPrompts[kIndexZipCode].width == kIndexes[kIndexZipCode].length);

constexpr const char* kSearchItems[kIndexCount] = {"Last Name ", "Key ", "Company ", "Zip Code "};

bool valid_index(int index) { return index >= 0 && index < kIndexCount; }

bool at_header() { return is_header_record(app().working_record); }

// One step in `direction` (get next or get previous); at the end of the list the record at
// that end (get last or get first, stepping off the header record) stays, after the low beep.
int step(int direction, int end, int back) {
    AppState& a = app();
    if (a.raw_mode == 1) return 0;
    int result = 0;
    int status = list_call(direction, a.active_index);
    if (status == kStatusOk && at_header()) status = list_call(direction, a.active_index);
    if (status == kStatusEndOfFile) {
        status = list_call(end, a.active_index);
        if (status == kStatusOk && at_header()) status = list_call(back, a.active_index);
        sound_tone(kLowBeepFrequency, kLowBeepTicks);
        result = 1;
    }
    if (status != kStatusOk) error_box(status);
    show_record_panel();
    return result;
}

}  // namespace

bool list_position_on_header(uint8_t* held) {
    AppState& a = app();
    if (a.raw_mode == 1) return false;
    uint8_t record[kRecordLength] = {};
    uint8_t key[sizeof a.key_buffer];
    std::memcpy(key, a.key_buffer, sizeof key);
    const auto index = static_cast<int8_t>(a.active_index);
    uint16_t length = kRecordLength;
    if (record_call(kOpGetPosition, a.list_position_block, record, length, key, index) != kStatusOk)
        return false;
    uint8_t position[4];
    std::memcpy(position, record, sizeof position);
    length = kRecordLength;
    int status = record_call(kOpGetDirect, a.list_position_block, record, length, key, index);
    if (status == kStatusNullKeyPath) {
        // The record is not in the active index (the header record is in neither the Company
        // nor the Zip Code index): it is read under the Last Name index, which holds every
        // record. Steps under the active index could not go on from such a position anyway.
        std::memcpy(record, position, sizeof position);
        length = kRecordLength;
        status =
            record_call(kOpGetDirect, a.list_position_block, record, length, key, kIndexLastName);
    }
    if (status != kStatusOk) return false;
    if (is_header_record(record)) return true;
    if (held) std::memcpy(held, record, kRecordLength);
    return false;
}

int reposition_at(const ListPlace& place, int index) {
    if (!valid_index(index)) return index;
    if (!place.known) return reposition(index);
    PlacedRecord placed;
    const int status = read_list_place(place, index, placed);
    const size_t key_length = static_cast<size_t>(kIndexes[index].length);
    if (status != kStatusOk || is_header_record(placed.record) ||
        std::memcmp(index_key(placed.record, index), index_key(app().working_record, index),
                    key_length) != 0)
        return reposition(index);
    take_placed_record(placed, status);
    return index;
}

int position_near_key() {
    const int index = app().active_index;
    int status = list_call(kOpGetLessEqual, index);
    if (status == kStatusEndOfFile) status = list_call(kOpGetGreaterEqual, index);
    if (status == kStatusOk && at_header()) status = list_call(kOpGetNext, index);
    return status;
}

int next_record_step() { return step(kOpGetNext, kOpGetLast, kOpGetPrevious); }

int previous_record_step() { return step(kOpGetPrevious, kOpGetFirst, kOpGetNext); }

int reposition(int index) {
    if (!valid_index(index)) return index;
    AppState& a = app();
    const int length = kIndexes[index].length;
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    std::memcpy(a.key_buffer, index_key(a.working_record, index), static_cast<size_t>(length));
    bool null_key = true;
    for (int i = 0; i < length; ++i) null_key = null_key && a.key_buffer[i] == 0;

    // A record with a null key is not in the Key, Company or Zip Code index: the first record
    // of that index stands in for it.
    int status = (index != kIndexLastName && null_key) ? list_call(kOpGetFirst, index)
                                                       : list_call(kOpGetEqual, index);
    if (status == kStatusOk && at_header()) status = list_call(kOpGetNext, index);
    // A list without contacts leaves the header record in the working record: it is the
    // file's, not a contact, so the working record becomes an empty one (F4 in a following
    // Add must not copy the file comment).
    if (at_header()) std::memset(a.working_record, 0, sizeof a.working_record);
    a.last_status = status;
    return index;
}

int search_records() {
    AppState& a = app();
    if (!valid_index(a.active_index)) return 0;
    const SearchPrompt& prompt = kSearchPrompts[a.active_index];
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    prompt_line(prompt.label, prompt.width, reinterpret_cast<char*>(a.key_buffer), 1);
    if (a.key_buffer[0] == 0) return 0;

    int status = list_call(kOpGetGreaterEqual, a.active_index);
    if (status == kStatusEndOfFile || (status == kStatusOk && at_header()))
        status = list_call(kOpGetLessEqual, a.active_index);
    if (status == kStatusOk && at_header()) status = list_call(kOpGetNext, a.active_index);
    if (status != kStatusOk) error_box(status);
    show_record_panel();
    return 1;
}

void search_menu() {
    AppState& a = app();
    if (a.raw_mode == 1) return;
    const int choice = program_menu(kSearchItems, kIndexCount, " SEARCH ", kHelpIndexes);
    if (!valid_index(choice)) return;

    // The record on show before the switch; an abandoned search comes back to that very
    // record, so that the panel and the file's position agree again.
    uint8_t before[kRecordLength];
    std::memcpy(before, a.working_record, sizeof before);
    const ListPlace place = remember_list_place();
    const int old_index = a.active_index;

    a.active_index = reposition(choice);
    show_search_index();
    if (search_records() == 1) return;

    std::memcpy(a.working_record, before, sizeof before);
    a.active_index = reposition_at(place, old_index);
    show_search_index();
    show_record_panel();
}

void browse_install() {
    menu_hooks().next_record = next_record_step;
    menu_hooks().previous_record = previous_record_step;
}
