// The default record: the field values F3 copies into the record form, and the memo
// originator (Last, First, Phone #1, Ext and Notes). A setting kept in PRX.CFG lines 1-12; the
// Defaults screen edits it, the record form and the memo printout read it.
#pragma once
#include <cstdint>

#include "core/mailing_list.h"

// The record's kRecordLength bytes.
uint8_t* default_record();
// All bytes zero (the start-up state).
void default_record_reset();
