// A fresh record manager over a temporary program directory, on each store of keyed files
// the program can be started with, and small helpers for calls.
//
// The record-manager tests are the conformance suite of a store: every test runs once on each
// store in stores_under_test(), and a second store is added there by one line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "contact_file.h"
#include "platform/keyed/record_manager.h"

using namespace contact_file;

// One store the suite runs on.
struct StoreUnderTest {
    const char* name;  // the test-name suffix: letters and digits only
    keyed::StoreFactory factory;
    // Null, or tells whether the store can be reached here (a server may be absent); when it
    // answers false, `why` says what is missing and the store's tests are skipped.
    bool (*available)(std::string& why) = nullptr;
};

// The stores every record-manager test runs on.
const std::vector<StoreUnderTest>& stores_under_test();

// How GoogleTest names a store in its messages.
void PrintTo(const StoreUnderTest& store, std::ostream* out);

// The test-name suffix of a store.
std::string store_test_name(const ::testing::TestParamInfo<StoreUnderTest>& info);

class StoreFixture : public ::testing::TestWithParam<StoreUnderTest> {
protected:
    // Chooses the store and a fresh program directory; skips the test when the store cannot be
    // reached (check IsSkipped() after calling it from a derived SetUp).
    void SetUp() override;
    // Closes every file, removes every file the store holds for the directory (through the
    // store, so a server keeps nothing of the test) and chooses the default store again.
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
