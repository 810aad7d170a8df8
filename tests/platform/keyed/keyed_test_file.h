// The small keyed file the store tests work on: 8-byte records, one 4-byte key at position 1
// with duplicates, modifiable; the key a big-endian number, so keys order as numbers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/keyed/keyed_store.h"

namespace keyed_test {

constexpr uint8_t kSpec[32] = {8, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 3, 0};

inline std::vector<uint8_t> record_of(uint32_t key, uint32_t payload = 0) {
    std::vector<uint8_t> r(8);
    for (int i = 0; i < 4; ++i)
        r[static_cast<size_t>(i)] = static_cast<uint8_t>(key >> (24 - 8 * i));
    std::memcpy(r.data() + 4, &payload, 4);
    return r;
}

inline uint32_t key_of(const std::vector<uint8_t>& r) {
    return static_cast<uint32_t>(r[0]) << 24 | r[1] << 16 | r[2] << 8 | r[3];
}

inline int insert(keyed::KeyedFile& f, uint32_t key, uint32_t payload = 0) {
    std::vector<uint8_t> r = record_of(key, payload);
    uint8_t k[4];
    return f.insert(r.data(), 8, 0, k);
}

inline int get(keyed::KeyedFile& f, keyed::Get op, uint32_t key, std::vector<uint8_t>& out) {
    std::vector<uint8_t> value = record_of(key);
    out.assign(8, 0);
    uint16_t length = 8;
    uint8_t k[4];
    return f.get(op, 0, value.data(), out.data(), length, k);
}

// The record count, as stat tells it.
inline uint32_t count(keyed::KeyedFile& f) {
    uint8_t area[32];
    uint16_t length = sizeof area;
    EXPECT_EQ(f.stat(area, length), keyed::kOk);
    return area[6] | area[7] << 8 | area[8] << 16 | static_cast<uint32_t>(area[9]) << 24;
}

// The keys a forward walk reaches, and the status that ended it.
inline std::vector<uint32_t> walk_keys(keyed::KeyedFile& f, int& last_status) {
    std::vector<uint32_t> seen;
    std::vector<uint8_t> r;
    int st = get(f, keyed::Get::First, 0, r);
    while (st == keyed::kOk) {
        seen.push_back(key_of(r));
        st = get(f, keyed::Get::Next, 0, r);
    }
    last_status = st;
    return seen;
}

}  // namespace keyed_test
