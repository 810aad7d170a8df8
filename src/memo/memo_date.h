// The date text of a memo time: "Tue Jan 01 00:00:00 1970\n", 24 characters and a line feed,
// in local time, with English names and a two-digit day whatever the host's locale. The memo
// screens and the printed memo cut pieces out of it by character position.
#pragma once
#include <cstdint>

constexpr int kDateTextSize = 26;  // 24 characters, the line feed, the NUL

void memo_date_text(uint32_t seconds, char out[kDateTextSize]);
