// The record-manager call every screen makes on the loaded list.
#pragma once

// One call on the loaded list: list_position_block, the working record as data buffer with the
// record length 228, key_buffer and the given key number. The status also goes to last_status.
int list_call(int operation, int key_number);
