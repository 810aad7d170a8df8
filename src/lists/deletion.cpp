// Remove: deletes the record shown in the record panel after a one-key confirmation, then moves
// to a neighbouring record under the active index. The last contact takes its file with it.
//
// Invariants:
//  1. Only the record at the list's position is deleted, and never the header record: the
//     position is read back (get position, get direct) before the question is asked, and the
//     header record is refused with a beep. The key buffer still holds the key value the
//     record was reached by, which the neighbour search starts from.
//  2. A delete that fails changes nothing the user sees: its status is shown, and the count,
//     the file and the record panel stay as they were.
//  3. After a delete the count is the record manager's (stat), and the file is deleted from the
//     disk only when the record manager confirms that nothing but its header record is left.
//  4. The record panel never shows the record just deleted.
#include "lists/deletion.h"

#include <climits>
#include <cstring>

#include "core/colours.h"
#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/browse.h"
#include "lists/file_select.h"
#include "lists/record_panel.h"
#include "platform/keyed/record_manager.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

constexpr int kPromptRow = 22;
constexpr int kPromptColumn = 10;
constexpr int kPromptBlanks = 60;

// One call on the loaded list under the active index, into the given data buffer.
int list_call_into(int operation, uint8_t* data) {
    AppState& a = app();
    uint16_t length = kRecordLength;
    return record_call(operation, a.list_position_block, data, length, a.key_buffer,
                       static_cast<int8_t>(a.active_index));
}

// Y or y, asked on the prompt row.
bool confirmed() {
    const ColourScheme& c = colours();
    print_at(kPromptRow, kPromptColumn, c.settings, c.screen_background, "Delete this record ? ");
    // Only a key typed after the question answers it.
    flush_keys();
    int code = 0;
    const int extended = read_key(code);
    char blanks[kPromptBlanks + 1];
    std::memset(blanks, ' ', kPromptBlanks);
    blanks[kPromptBlanks] = '\0';
    print_at(kPromptRow, kPromptColumn, c.screen_foreground, c.screen_background, blanks);
    return extended == 0 && (code == 'Y' || code == 'y');
}

// The record before the deleted one under the active index (or one with the same key), else
// the one after it; the header record is stepped over.
void show_neighbour() {
    const int status = position_near_key();
    if (status != kStatusOk) {
        error_box(status);
        // Nothing is left under this index to stand on: the deleted record is not shown.
        std::memset(app().working_record, 0, kRecordLength);
    }
    show_record_panel();
}

}  // namespace

int delete_record() {
    AppState& a = app();
    uint8_t held[kRecordLength];
    std::memcpy(held, a.working_record, kRecordLength);
    if (a.raw_mode != 0 || is_header_record(a.working_record) || list_position_on_header(held)) {
        error_beep();
        return 0;
    }
    // The question is asked over the record as the list holds it, another run's change included.
    if (std::memcmp(held, a.working_record, kRecordLength) != 0) {
        std::memcpy(a.working_record, held, kRecordLength);
        show_record_panel();
    }
    if (!confirmed()) return 1;

    uint8_t record[kRecordLength];
    std::memcpy(record, a.working_record, kRecordLength);
    a.last_status = list_call_into(kOpDelete, record);
    if (a.last_status != kStatusOk) {
        list_error_box(a.last_status);
        return 0;
    }

    uint32_t contacts = 0;
    const int status = list_contact_count(contacts);
    if (status == kStatusOk) {
        if (contacts == 0) {
            delete_loaded_list();
            return 0;
        }
        a.record_count =
            contacts > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(contacts);
    } else {
        // Without the record manager's count the file stays, whatever the count says.
        error_box(status);
        a.record_count = a.record_count > 0 ? a.record_count - 1 : 0;
    }
    show_record_count();
    show_neighbour();
    return 0;
}
