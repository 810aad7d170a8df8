// The mailing-list record's layout helpers, its file specification, header record and names.
#include "core/mailing_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MailingList, FileSpecificationBytes) {
    uint8_t spec[kFileSpecSize];
    // Filling with 0xEE first means the memcmp also proves that build_file_spec writes the zero
    // bytes itself.
    std::memset(spec, 0xEE, sizeof spec);
    build_file_spec(spec);
    // Each row is one 16-byte block, and the numbers in it are stored low byte first: the page
    // size 0, 2 is 0x0200, or 512.
    uint8_t expect[kFileSpecSize] = {
        228, 0, 0,  2, 4,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // record, page, keys, total, flags
        1,   0, 15, 0, 3,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Last Name
        17,  0, 6,  0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Key
        35,  0, 15, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Company
        142, 0, 5,  0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Zip Code
    };
    EXPECT_EQ(std::memcmp(spec, expect, kFileSpecSize), 0);
    // The total starts at byte 6, low byte first: 0x34, 0x12, 1 and the 0 left in byte 9 by the
    // build read as 0x00011234.
    spec[6] = 0x34;
    spec[7] = 0x12;
    spec[8] = 1;
    EXPECT_EQ(file_spec_record_total(spec), 0x11234u);
}

TEST(MailingList, IndexesLieOnTheirFields) {
    // Index positions count from 1 and field offsets from 0, hence the subtraction: Key at
    // position 17 starts at offset 16.
    EXPECT_EQ(kIndexes[kIndexLastName].position - 1, kLast.offset);
    EXPECT_EQ(kIndexes[kIndexKey].position - 1, kKey.offset);
    EXPECT_EQ(kIndexes[kIndexCompany].position - 1, kCompany.offset);
    EXPECT_EQ(kIndexes[kIndexZipCode].position - 1, kZip.offset);
    EXPECT_EQ(kNotes.offset + kNotes.size, kRecordLength);
}

TEST(MailingList, HeaderRecord) {
    uint8_t r[kRecordLength];
    std::memset(r, 0xEE, sizeof r);
    const char long_comment[] = "A comment that runs on well past forty characters";
    make_header_record(r, long_comment);
    EXPECT_TRUE(is_header_record(r));
    EXPECT_EQ(field_string(r, kNotes), std::string(long_comment, 40));
    // Before the notes a header is all zeros except the first key byte, which is 1. Changing that
    // byte to 'A' below is enough to make it an ordinary record.
    for (int i = 0; i < kNotes.offset; ++i) EXPECT_EQ(r[i], i == kKey.offset ? 1 : 0) << i;
    EXPECT_EQ(r[kRecordLength - 1], 0);
    r[kKey.offset] = 'A';
    EXPECT_FALSE(is_header_record(r));
}

TEST(MailingList, FieldsStayInsideTheirSlots) {
    uint8_t r[kRecordLength];
    std::memset(r, 0xEE, sizeof r);
    field_set(r, kCompany, "Acme");
    EXPECT_EQ(field_string(r, kCompany), "Acme");
    for (int i = 4; i < kCompany.size; ++i) EXPECT_EQ(r[kCompany.offset + i], 0);
    EXPECT_EQ(r[kCompany.offset + kCompany.size], 0xEE);  // Address1 untouched
    field_set(r, kState, "TXX");
    EXPECT_EQ(field_string(r, kState), "TX");
    // With no terminator in the slot, field_string must stop at the field's size instead of
    // reading on into the next field.
    std::memset(r + kZip.offset, 'x', kZip.size);  // no NUL in the slot
    EXPECT_EQ(field_string(r, kZip), std::string(kZip.size, 'x'));
}

TEST(MailingList, FileNames) {
    char name[kManagerNameSize];
    list_manager_name("CLIENTS", name);
    // The manager's form of a name ends in a blank, the plain file names below do not. A base name
    // longer than eight characters is cut, so ABCDEFGHIJ gives ABCDEFGH.
    EXPECT_STREQ(name, "CLIENTS.PRX ");
    memo_manager_name("ABCDEFGHIJ", name);
    EXPECT_STREQ(name, "ABCDEFGH.NTE ");
    EXPECT_EQ(list_file_name("A"), "A.PRX");
    EXPECT_EQ(memo_file_name("CLIENTS"), "CLIENTS.NTE");
}

}  // namespace
