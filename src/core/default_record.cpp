// The default record's one instance.
#include "core/default_record.h"

#include <cstring>

namespace {
uint8_t g_default_record[kRecordLength] = {};
}

// Returns the live buffer, not a copy: a write through it changes every reader's defaults.
uint8_t* default_record() { return g_default_record; }

void default_record_reset() { std::memset(g_default_record, 0, sizeof g_default_record); }
