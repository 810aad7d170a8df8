// The list handle: the header record never given as a contact, the count, a list another run
// changes while the handle is open, and the close when a run unwinds through it.
#include "core/list_handle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/list_builder.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "support/machine_fixture.h"
#include "tui/dos_services.h"
#include "tui/screen.h"

namespace {

class ListHandleTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        record_manager_reset();
    }
    void TearDown() override {
        record_manager_reset();
        MachineFixture::TearDown();
    }

    // Every contact the handle walks from first() on, by Last name.
    static std::vector<std::string> walk(ListHandle& list) {
        std::vector<std::string> names;
        uint8_t record[kRecordLength] = {};
        for (int status = list.first(record); status == kStatusOk; status = list.next(record)) {
            EXPECT_FALSE(is_header_record(record));
            names.push_back(field_string(record, kLast));
        }
        EXPECT_EQ(list.status(), kStatusEndOfFile);
        return names;
    }
};

const std::initializer_list<Contact> kContacts = {
    indexed("Young", "Ann", "Acme", "10001", "K3"),
    indexed("Baker", "Bob", "", "", "K1"),
    indexed("Moss", "Cy", "Zenith", "90210", ""),
};

// Under Last Name and Key the header record is the index's first record; under Company and
// Zip Code it is not in the index at all. No index gives it, whether entered from its start
// or from the smallest key.
TEST_F(ListHandleTest, NoIndexGivesTheHeaderRecord) {
    ASSERT_NO_FATAL_FAILURE(make_list("CLIENTS", "Our clients", kContacts));
    const struct {
        int index;
        std::vector<std::string> names;
    } cases[] = {
        {kIndexLastName, {"Baker", "Moss", "Young"}},
        {kIndexKey, {"Baker", "Young"}},
        {kIndexCompany, {"Young", "Moss"}},
        {kIndexZipCode, {"Young", "Moss"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ListHandle list;
        ASSERT_EQ(list.open("CLIENTS", c.index), kStatusOk);
        EXPECT_EQ(walk(list), c.names);
        uint8_t record[kRecordLength] = {};
        const uint8_t smallest[kLongestKey] = {};
        ASSERT_EQ(list.find_from(smallest, sizeof smallest, record), kStatusOk);
        EXPECT_EQ(field_string(record, kLast), c.names.front());
    }
}

// A list of nothing but its header record: no contact, and the caller's record untouched.
TEST_F(ListHandleTest, AListWithoutContactsGivesEndOfFileAndLeavesTheRecord) {
    ASSERT_NO_FATAL_FAILURE(make_list("EMPTY", "Nobody yet", {}));
    ListHandle list;
    ASSERT_EQ(list.open("EMPTY", kIndexLastName), kStatusOk);
    uint8_t record[kRecordLength];
    std::memset(record, 'x', sizeof record);
    EXPECT_EQ(list.first(record), kStatusEndOfFile);
    EXPECT_EQ(record[0], 'x');
    EXPECT_EQ(record[kKey.offset], 'x');
    uint32_t contacts = 99;
    EXPECT_EQ(list.count(contacts), kStatusOk);
    EXPECT_EQ(contacts, 0u);
    char comment[41];
    EXPECT_EQ(list.comment(comment), kStatusOk);
    EXPECT_STREQ(comment, "Nobody yet");
}

// The count is the record manager's total less the header record; a list another program made
// without one counts every record, and has no comment.
TEST_F(ListHandleTest, CountLeavesOutTheHeaderRecordOnlyWhenThereIsOne) {
    ASSERT_NO_FATAL_FAILURE(make_list("CLIENTS", "Our clients", kContacts));
    ListFile bare("BARE");
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    uint16_t length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpCreate, bare.block, spec, length, bare.key, 0), kStatusOk);
    ASSERT_NO_FATAL_FAILURE(add_contacts("BARE", {{"Abel"}, {"Cain"}}));

    const struct {
        const char* name;
        uint32_t contacts;
        const char* comment;
    } cases[] = {{"CLIENTS", 3, "Our clients"}, {"BARE", 2, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListHandle list;
        ASSERT_EQ(list.open(c.name, kIndexCompany), kStatusOk);
        uint32_t contacts = 0;
        EXPECT_EQ(list.count(contacts), kStatusOk);
        EXPECT_EQ(contacts, c.contacts);
        char comment[41];
        EXPECT_EQ(list.comment(comment), kStatusOk);
        EXPECT_STREQ(comment, c.comment);
    }
}

// Another run adds and removes contacts while the handle is open: after the next key wait (where
// the store lets go of what it read) the count and the next walk see them, and a walk under
// way goes on over the list as it now is.
TEST_F(ListHandleTest, AListAnotherRunChangesIsSeenAsItNowIs) {
    ASSERT_NO_FATAL_FAILURE(make_list("SHARED", "", kContacts));
    ListHandle list;
    ASSERT_EQ(list.open("SHARED", kIndexLastName), kStatusOk);
    uint8_t record[kRecordLength] = {};
    ASSERT_EQ(list.first(record), kStatusOk);
    EXPECT_EQ(field_string(record, kLast), "Baker");

    ASSERT_NO_FATAL_FAILURE(add_contacts("SHARED", {{"Carter"}, {"Zeller"}}));
    ASSERT_NO_FATAL_FAILURE(remove_contact("SHARED", "Moss"));
    keyed::keyed_store_idle();
    ASSERT_EQ(list.next(record), kStatusOk);
    EXPECT_EQ(field_string(record, kLast), "Carter");

    uint32_t contacts = 0;
    EXPECT_EQ(list.count(contacts), kStatusOk);
    EXPECT_EQ(contacts, 4u);
    EXPECT_EQ(walk(list), (std::vector<std::string>{"Baker", "Carter", "Young", "Zeller"}));
}

// A place read on the handle is reached again by go_to; find_equal and find_after go by the
// index's key.
TEST_F(ListHandleTest, FindsAndPlacesGoByTheIndex) {
    ASSERT_NO_FATAL_FAILURE(make_list("CLIENTS", "", kContacts));
    ListHandle list;
    ASSERT_EQ(list.open("CLIENTS", kIndexZipCode), kStatusOk);
    uint8_t record[kRecordLength] = {};
    EXPECT_EQ(list.place().known, false);
    ASSERT_EQ(list.find_equal("90210", 5, record), kStatusOk);
    EXPECT_EQ(field_string(record, kLast), "Moss");
    const ListPlace moss = list.place();
    ASSERT_TRUE(moss.known);
    EXPECT_EQ(list.find_equal("90211", 5, record), kStatusKeyNotFound);
    ASSERT_EQ(list.find_after("10001", 5, record), kStatusOk);
    EXPECT_EQ(field_string(record, kLast), "Moss");
    ASSERT_EQ(list.first(record), kStatusOk);
    EXPECT_EQ(field_string(record, kLast), "Young");
    ASSERT_EQ(list.go_to(moss, record), kStatusOk);
    EXPECT_EQ(field_string(record, kLast), "Moss");
    EXPECT_EQ(list.next(record), kStatusEndOfFile);
}

// A list that cannot be opened leaves the handle closed with the status; closing a closed
// handle does nothing.
TEST_F(ListHandleTest, AListThatIsNotThereStaysClosed) {
    ListHandle list;
    EXPECT_EQ(list.open("NOSUCH", kIndexLastName), kStatusFileNotFound);
    EXPECT_FALSE(list.is_open());
    EXPECT_EQ(list.status(), kStatusFileNotFound);
    list.close();
    uint8_t record[kRecordLength] = {};
    EXPECT_EQ(list.first(record), kStatusNoOpen);
}

// A run that ends while a handle is open (the key wait throws) closes the list on the way out:
// the file can be deleted afterwards, which an open list refuses; and more unwound handles
// than the record manager has room for open files leave it room.
TEST_F(ListHandleTest, ARunEndingInsideClosesTheList) {
    ASSERT_NO_FATAL_FAILURE(make_list("CLIENTS", "", kContacts));
    {
        ListHandle held;
        ASSERT_EQ(held.open("CLIENTS", kIndexLastName), kStatusOk);
        EXPECT_NE(delete_file("CLIENTS.PRX"), 0);
    }
    for (int i = 0; i < 100; ++i) {
        const bool returned = run([] {
            ListHandle list;
            if (list.open("CLIENTS", kIndexLastName) != kStatusOk) return;
            int code = 0;
            read_key(code);  // no key is scripted: the run ends here
        });
        ASSERT_FALSE(returned) << "open " << i << " failed";
    }
    EXPECT_EQ(delete_file("CLIENTS.PRX"), 0);
}

}  // namespace
