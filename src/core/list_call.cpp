// The call on the loaded list through the program state's buffers.
#include "core/list_call.h"

#include <cstdint>
#include <cstring>

#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "platform/host/little_endian.h"
#include "platform/keyed/record_manager.h"

int list_call(int operation, int key_number) {
    AppState& a = app();
    a.data_length = kRecordLength;
    const int status = record_call(operation, a.list_position_block, a.working_record,
                                   a.data_length, a.key_buffer, static_cast<int8_t>(key_number));
    // The call takes the length by reference and may change it, so the full record length is put
    // back for whatever uses data_length next.
    a.data_length = kRecordLength;
    a.last_status = status;
    return status;
}

int list_error_box(int code) {
    return error_box_file(code, list_file_name(app().current_file_name).c_str());
}

int list_first_contact(int key_number) {
    int status = list_call(kOpGetFirst, key_number);
    if (status == kStatusOk && is_header_record(app().working_record))
        status = list_call(kOpGetNext, key_number);
    return status;
}

ListPlace remember_list_place() {
    AppState& a = app();
    ListPlace place;
    if (a.raw_mode == 1) return place;
    // Get position returns its answer through the data buffer, so it is given local buffers; with
    // the program's own, the position would overwrite the start of the working record.
    uint8_t record[kRecordLength] = {};
    uint8_t key[sizeof a.key_buffer] = {};
    uint16_t length = kRecordLength;
    if (record_call(kOpGetPosition, a.list_position_block, record, length, key,
                    static_cast<int8_t>(a.active_index)) != kStatusOk)
        return place;
    place.known = true;
    place.position = le::read32(record);
    return place;
}

// take_placed_record copies as many bytes as key_buffer holds, so a shorter key here would be read
// past its end.
static_assert(sizeof(PlacedRecord::key) == sizeof(AppState::key_buffer));

int read_list_place(const ListPlace& place, int index, PlacedRecord& out) {
    // Get direct finds the wanted position in the first four bytes of the data buffer, which the
    // record then replaces.
    le::write32(out.record, place.position);
    uint16_t length = kRecordLength;
    return record_call(kOpGetDirect, app().list_position_block, out.record, length, out.key,
                       static_cast<int8_t>(index));
}

void take_placed_record(const PlacedRecord& placed, int status) {
    AppState& a = app();
    std::memcpy(a.working_record, placed.record, sizeof a.working_record);
    std::memcpy(a.key_buffer, placed.key, sizeof a.key_buffer);
    // The read did not go through list_call, so its status is recorded here.
    a.last_status = status;
}
