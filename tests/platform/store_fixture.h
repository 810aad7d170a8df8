// A fresh record manager over a temporary program directory, and small helpers for calls.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "platform/record_manager.h"

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and opens a mailing-list file (no header record) on `block`.
    void create_list(const char* name, uint8_t* block);
    // A contact with the given Last, Key, Company and Zip (null when empty).
    static std::vector<uint8_t> contact(const char* last, const char* key = "",
                                        const char* company = "", const char* zip = "",
                                        const char* first = "");
    int insert(uint8_t* block, std::vector<uint8_t> record, int8_t key_number = 0);
    // A get into `record`, using and filling `key` (16 bytes).
    int get(int op, uint8_t* block, int8_t key_number, std::vector<uint8_t>& record, uint8_t* key);
    // The First field of every record a walk of `op` (next or previous) reaches from `start`
    // (first or last) under `key_number`.
    std::vector<std::string> walk(uint8_t* block, int8_t key_number, bool forward);

    std::string home_;
    uint8_t list_[kPositionBlockSize] = {};
};
