/*
 * Runs each record-manager test against one store in its own temporary directory, and issues the
 * calls tests share. Setup installs the parameter's store factory after resetting the manager;
 * teardown empties that store before handing back the default. In between, the helpers pass a
 * caller-owned position block to the manager, so a list must be created and opened on a block
 * before records are inserted or walked.
 */
#include "store_fixture.h"

#include "platform/host/dos_names.h"
#include "platform/keyed/sqlite_store.h"
#include "support/home_fixture.h"

void PrintTo(const StoreUnderTest& store, std::ostream* out) { *out << store.name; }

std::string store_test_name(const ::testing::TestParamInfo<StoreUnderTest>& info) {
    return info.param.name;
}

void StoreFixture::SetUp() {
    const StoreUnderTest& store = GetParam();
    std::string why;
    // The skip returns before home_ is set, and an empty home_ is what tells TearDown there is
    // nothing to undo.
    if (store.available && !store.available(why)) GTEST_SKIP() << store.name << ": " << why;
    home_ = make_test_directory("penroster-store");
    ASSERT_FALSE(home_.empty());
    dos::set_home(home_);
    record_manager_reset();
    record_manager_set_store(store.factory);
    keyed::keyed_store_set_busy_wait(50);
}

void StoreFixture::TearDown() {
    if (home_.empty()) return;  // skipped before it began
    record_manager_reset();
    keyed::KeyedStore& store = record_manager_store();
    std::vector<keyed::StoredFile> files;
    // Names are gathered before the first removal, while the store under test is still selected.
    if (store.list("???????????", files) == keyed::kOk)
        for (const keyed::StoredFile& f : files) store.remove(f.name);
    record_manager_set_store(nullptr);
    keyed::keyed_store_fail_writes(-1, true);
    keyed::keyed_store_set_busy_wait(1000);
    remove_test_directory(home_);
}

// A failed assertion leaves only this helper, so a caller must check HasFatalFailure() before
// using the block.
void StoreFixture::create_list(const char* name, uint8_t* block) {
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    uint16_t length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpCreate, block, spec, length, manager_name, 0), kStatusOk);
    ASSERT_EQ(record_call(kOpOpen, block, nullptr, length, manager_name, 1), kStatusOk);
}

std::vector<uint8_t> StoreFixture::contact(const char* last, const char* key, const char* company,
                                           const char* zip, const char* first) {
    std::vector<uint8_t> r(kRecordLength, 0);
    field_set(r.data(), kLast, last);
    field_set(r.data(), kKey, key);
    field_set(r.data(), kCompany, company);
    field_set(r.data(), kZip, zip);
    field_set(r.data(), kFirst, first);
    return r;
}

int StoreFixture::insert(uint8_t* block, std::vector<uint8_t> record, int8_t key_number) {
    uint8_t key[16] = {};
    uint16_t length = kRecordLength;
    return record_call(kOpInsert, block, record.data(), length, key, key_number);
}

int StoreFixture::get(int op, uint8_t* block, int8_t key_number, std::vector<uint8_t>& record,
                      uint8_t* key) {
    // Restores the full buffer size on every call, since callers reuse one vector.
    record.resize(kRecordLength);
    uint16_t length = kRecordLength;
    return record_call(op, block, record.data(), length, key, key_number);
}

// Any status but success ends the loop, yet only end of file passes. With one record "kept", the
// first get adds it, the second reports end of file, and {"kept"} returns; an empty list gives an
// empty vector.
std::vector<std::string> StoreFixture::walk(uint8_t* block, int8_t key_number, bool forward) {
    std::vector<std::string> seen;
    std::vector<uint8_t> r;
    // One key buffer serves the whole walk, carrying what each get leaves there into the next.
    uint8_t key[16] = {};
    int st = get(forward ? kOpGetFirst : kOpGetLast, block, key_number, r, key);
    while (st == kStatusOk) {
        seen.push_back(field_string(r.data(), kFirst));
        st = get(forward ? kOpGetNext : kOpGetPrevious, block, key_number, r, key);
    }
    EXPECT_EQ(st, kStatusEndOfFile);
    return seen;
}
