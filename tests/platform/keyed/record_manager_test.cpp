// record_call on mailing-list and memo-like files: the key behaviour callers rely on, the
// currency, the position block and the statuses.
#include <sys/stat.h>

#include <algorithm>

#include "store_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Each test starts with a new, empty list file CLIENTS open on list_, and puts every operation
// through record_call or the short helpers built on it. The records are told apart by their First
// field, so an expected order reads as a list of labels. The static memo helpers serve the tests
// that need variable-length records beside the list.
class RecordManagerTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check create_list would go on to run against a store that was never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        create_list("CLIENTS", list_);
    }
    // First belongs to none of the four indexes, so a test can label a record through it without
    // changing where the record sorts.
    std::string first_of(const std::vector<uint8_t>& r) { return field_string(r.data(), kFirst); }

    // CLIENTS.NTE laid out as the memo file: a 51-byte fixed part, a 3800-byte variable part,
    // blank truncation, the To field its key with duplicates.
    static constexpr int kMemoLength = 3851;
    // Builds the specification by hand. An ASSERT here leaves this function alone, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    static void create_memo_file() {
        // The words are 16 bits, low byte first: record length 51 at offset 0, page size 0x0200 =
        // 512 at 2, one key at 4, and the file flags at 10. The key's own 16 bytes begin at 16
        // with position 1, length 15 and flags 1 for duplicates. Key positions count from 1, so
        // position 1 is the first byte of the record. One key makes 16 + 16 = 32 bytes.
        uint8_t spec[32] = {51, 0, 0, 2, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 15, 0, 1, 0};
        // The blank ends the file name, as a NUL would.
        char name[] = "CLIENTS.NTE ";
        uint16_t length = sizeof spec;
        // Key number 0 lets create replace a file of that name, where -1 would refuse it with
        // kStatusFileExists.
        ASSERT_EQ(record_call(kOpCreate, nullptr, spec, length, name, 0), kStatusOk);
    }
    // The memo file made and opened on `block`.
    static void open_memo_file(uint8_t* block) {
        // A failed create ends this helper too, so that the open below does not report a second,
        // misleading failure.
        ASSERT_NO_FATAL_FAILURE(create_memo_file());
        char name[] = "CLIENTS.NTE ";
        uint16_t length = 0;
        ASSERT_EQ(record_call(kOpOpen, block, nullptr, length, name, 1), kStatusOk);
    }
    // A memo to Smith whose first line is "line one", blanks after it.
    static std::vector<uint8_t> smith_memo() {
        std::vector<uint8_t> m(kMemoLength, ' ');
        // The fixed part is cleared after the blank fill, so the 15-byte key is "Smith" followed
        // by zeros, which is what a lookup with a zero-padded key has to match. Left blank-padded,
        // it would be a different key.
        std::memset(m.data(), 0, 51);
        std::memcpy(m.data(), "Smith", 5);
        // The variable part begins at byte 51. The text takes bytes 51 to 58, which leaves 3851 -
        // 59 = 3792 trailing blanks for the store to cut off.
        std::memcpy(m.data() + 51, "line one", 8);
        return m;
    }
};

TEST_P(RecordManagerTest, DuplicatesComeInInsertionOrderAndGetEqualReachesTheFirst) {
    ASSERT_EQ(insert(list_, contact("Smith", "", "", "", "s1")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Adams", "", "", "", "a1")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Smith", "", "", "", "s2")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Smith", "", "", "", "s3")), kStatusOk);
    // Keys compare by byte value, so "smith" is no duplicate of "Smith": 's' (0x73) sorts after
    // 'S' (0x53), and the record comes after the three Smiths.
    ASSERT_EQ(insert(list_, contact("smith", "", "", "", "lower")), kStatusOk);
    EXPECT_EQ(walk(list_, 0, true), (Names{"a1", "s1", "s2", "s3", "lower"}));
    // The walk backwards is the exact reverse, duplicates included: s3 comes before s1.
    EXPECT_EQ(walk(list_, 0, false), (Names{"lower", "s3", "s2", "s1", "a1"}));

    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    // The key bytes are taken from a record built by the same helper, so their padding matches
    // what is stored. The 16th byte stays zero and ends the string read from the buffer below.
    std::memcpy(key, index_key(contact("Smith").data(), 0), 15);
    ASSERT_EQ(get(kOpGetEqual, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "s1");
    ASSERT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "s2");
    // Previous steps back one record, not one key value: from s2 it reaches s1, and it takes one
    // more step to leave the Smiths.
    ASSERT_EQ(get(kOpGetPrevious, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "s1");
    ASSERT_EQ(get(kOpGetPrevious, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "a1");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key)), "Adams");  // the key reached
}

// A record with an empty Key, Company or Zip is missing from that index but is still stored, and
// is still reached through Last, which takes empty values as well.
TEST_P(RecordManagerTest, NullKeysAreLeftOutOfTheirIndexOnly) {
    ASSERT_EQ(insert(list_, contact("Only", "", "", "", "only")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Full", "K1", "Acme", "12345-6789", "full")), kStatusOk);
    EXPECT_EQ(walk(list_, kIndexLastName, true), (Names{"full", "only"}));
    EXPECT_EQ(walk(list_, kIndexKey, true), (Names{"full"}));
    EXPECT_EQ(walk(list_, kIndexCompany, true), (Names{"full"}));
    // The record without a zip code has to be missing from a backward walk too, so this index is
    // read from its end.
    EXPECT_EQ(walk(list_, kIndexZipCode, false), (Names{"full"}));

    // The header record: Key byte 1 is a key, Company and Zip are null.
    std::vector<uint8_t> header(kRecordLength);
    make_header_record(header.data(), "comment");
    ASSERT_EQ(insert(list_, header), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    // The header's Key begins with byte 1, which sorts before the 'K' of "K1", so the first step
    // on this index reaches the header. A reader can rely on finding it there.
    ASSERT_EQ(get(kOpGetFirst, list_, kIndexKey, r, key), kStatusOk);
    EXPECT_TRUE(is_header_record(r.data()));
    ASSERT_EQ(get(kOpGetFirst, list_, kIndexLastName, r, key), kStatusOk);
    EXPECT_TRUE(is_header_record(r.data()));  // empty Last sorts first
    // The header has no Company, so adding it does not displace "full" as the first record of this
    // index.
    ASSERT_EQ(get(kOpGetFirst, list_, kIndexCompany, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "full");
}

TEST_P(RecordManagerTest, NextAndPreviousStopAtTheEndsAndLeaveEverythingAsItWas) {
    ASSERT_EQ(insert(list_, contact("A", "", "", "", "a")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("B", "", "", "", "b")), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    ASSERT_EQ(get(kOpGetLast, list_, 0, r, key), kStatusOk);
    // A copy of the record for "b", to show that the failed step below writes nothing into the
    // caller's buffer.
    std::vector<uint8_t> before = r;
    uint16_t length = 999;  // room for the record; kept as it is on a failed get
    EXPECT_EQ(record_call(kOpGetNext, list_, r.data(), length, key, 0), kStatusEndOfFile);
    EXPECT_EQ(length, 999);
    EXPECT_EQ(r, before);
    EXPECT_EQ(key[0], 'B');
    // The failed next left the position on "b", so previous gives "a". Had it moved past the end,
    // this step would give "b" again.
    ASSERT_EQ(get(kOpGetPrevious, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "a");
    EXPECT_EQ(get(kOpGetPrevious, list_, 0, r, key), kStatusEndOfFile);
    EXPECT_EQ(first_of(r), "a");
    // The same rule holds at the front: after the failed previous the position is still on "a",
    // and next gives "b".
    ASSERT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "b");

    uint8_t empty_key[16] = {};
    uint8_t block[kPositionBlockSize] = {};
    create_list("EMPTY", block);
    // On an empty file, first and last answer end of file, while a search for an exact key answers
    // key not found. Callers have to allow for both statuses.
    EXPECT_EQ(get(kOpGetFirst, block, 0, r, empty_key), kStatusEndOfFile);
    EXPECT_EQ(get(kOpGetLast, block, 0, r, empty_key), kStatusEndOfFile);
    EXPECT_EQ(get(kOpGetEqual, block, 0, r, empty_key), kStatusKeyNotFound);
}

TEST_P(RecordManagerTest, AFileOpenedOnceMoreReadOnlyKeepsAPositionOfItsOwn) {
    // A print job reads the loaded list through a second, read-only open while the browse's
    // position stays on its record.
    for (const char* first : {"a", "b", "c"})
        ASSERT_EQ(insert(list_, contact("Smith", "", "", "", first)), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);
    ASSERT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusOk);  // the browse on "b"
    // The buffer has room for a whole record although a position takes 4 bytes, because get-direct
    // reads the position from its data buffer and then writes the record over it.
    uint8_t position[kRecordLength] = {};
    uint16_t length = kRecordLength;
    ASSERT_EQ(record_call(kOpGetPosition, list_, position, length, key, 0), kStatusOk);

    uint8_t job[kPositionBlockSize] = {};
    uint8_t job_key[16] = {};
    // Open takes the file name in the key buffer. The 12 bytes include the ending blank, and the
    // same buffer later receives keys.
    std::memcpy(job_key, "CLIENTS.PRX ", 12);
    length = kRecordLength;
    // Key number -2 asks for a read-only open.
    ASSERT_EQ(record_call(kOpOpen, job, nullptr, length, job_key, -2), kStatusOk);
    // The job starts from the browse's record, by its position, and walks to the end.
    std::vector<uint8_t> from(position, position + kRecordLength);
    length = kRecordLength;
    // A position obtained through one open is valid in another open of the same file. It also sets
    // the job's own currency on key 0, from which the next call goes on.
    ASSERT_EQ(record_call(kOpGetDirect, job, from.data(), length, job_key, 0), kStatusOk);
    EXPECT_EQ(first_of(from), "b");
    ASSERT_EQ(get(kOpGetNext, job, 0, r, job_key), kStatusOk);
    EXPECT_EQ(first_of(r), "c");
    EXPECT_EQ(get(kOpGetNext, job, 0, r, job_key), kStatusEndOfFile);
    // The read-only open refuses to write, while list_ above took inserts on the same file.
    EXPECT_EQ(insert(job, contact("Jones")), kStatusAccessDenied);
    length = kRecordLength;
    EXPECT_EQ(record_call(kOpClose, job, nullptr, length, job_key, 0), kStatusOk);

    // The browse's own position did not move.
    ASSERT_EQ(get(kOpGetPrevious, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "a");
}

TEST_P(RecordManagerTest, SearchesFindTheirNeighbours) {
    for (const char* last : {"Baker", "Baker", "Cole", "Dunn"}) {
        // The number of records already in the list is added to the name, which gives the labels
        // Baker0, Baker1, Cole2 and Dunn3. The digit tells which of the two Bakers a search
        // reached.
        std::string first = std::string(last) + std::to_string(walk(list_, 0, true).size());
        ASSERT_EQ(insert(list_, contact(last, "", "", "", first.c_str())), kStatusOk);
    }
    struct Case {
        int op;
        const char* value;
        int status;
        const char* reached;
    };
    // With duplicates the direction decides the record: greater-or-equal stops at the first Baker,
    // less-or-equal at the last, and greater passes both to reach Cole2. "Bak" is a whole key
    // padded with zeros, not a prefix, so an exact search misses Baker. "Cz" lies between Cole and
    // Dunn, so less-or-equal falls back to Cole2.
    const Case cases[] = {
        {kOpGetEqual, "Baker", kStatusOk, "Baker0"},
        {kOpGetEqual, "Bak", kStatusKeyNotFound, ""},
        {kOpGetGreaterEqual, "Baker", kStatusOk, "Baker0"},
        {kOpGetGreaterEqual, "B", kStatusOk, "Baker0"},
        {kOpGetGreaterEqual, "b", kStatusEndOfFile, ""},  // lower case sorts after
        {kOpGetGreater, "Baker", kStatusOk, "Cole2"},
        {kOpGetLessEqual, "Baker", kStatusOk, "Baker1"},  // the last at or before
        {kOpGetLessEqual, "Cz", kStatusOk, "Cole2"},
        {kOpGetLess, "Cole", kStatusOk, "Baker1"},
        {kOpGetLess, "Baker", kStatusEndOfFile, ""},
        {kOpGetLessEqual, "A", kStatusEndOfFile, ""},
        {kOpGetGreater, "Dunn", kStatusEndOfFile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.value);
        // The 0xEE fill makes any write visible: after a failed search the buffer must still hold
        // nothing else.
        std::vector<uint8_t> r(kRecordLength, 0xEE);
        uint8_t key[16] = {};
        std::strncpy(reinterpret_cast<char*>(key), c.value, 15);
        uint16_t length = kRecordLength;
        EXPECT_EQ(record_call(c.op, list_, r.data(), length, key, 0), c.status);
        if (c.status == kStatusOk) {
            EXPECT_EQ(first_of(r), c.reached);
            // A search that succeeds replaces the value asked for with the full key of the record
            // reached: "B" comes back as "Baker".
            EXPECT_EQ(std::memcmp(key, index_key(r.data(), 0), 15), 0);
        } else {
            EXPECT_EQ(r, std::vector<uint8_t>(kRecordLength, 0xEE));
        }
    }
}

TEST_P(RecordManagerTest, UpdateMovesAChangedKeyAfterItsNewDuplicatesAndKeepsAnUnchangedOne) {
    for (const char* f : {"x1", "x2", "x3"})
        ASSERT_EQ(insert(list_, contact("X", "", "", "", f)), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Y", "", "", "", "y1")), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    // x1 keeps its key (another field changes): it keeps its place.
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);
    // City is in no index, so the update changes the record without touching its place among the
    // duplicates.
    field_set(r.data(), kCity, "Paris");
    uint16_t length = kRecordLength;
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, 0), kStatusOk);
    EXPECT_EQ(walk(list_, 0, true), (Names{"x1", "x2", "x3", "y1"}));
    // y1 becomes an X: it goes after the existing X duplicates.
    ASSERT_EQ(get(kOpGetLast, list_, 0, r, key), kStatusOk);
    field_set(r.data(), kLast, "X");
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, 0), kStatusOk);
    // The update also writes the new key into the caller's key buffer, in step with the currency.
    EXPECT_EQ(key[0], 'X');
    // The order looks the same as before, but y1 now stands there as the last of four X's, no
    // longer as the one Y.
    EXPECT_EQ(walk(list_, 0, true), (Names{"x1", "x2", "x3", "y1"}));
    // x1 leaves and comes back: now last of the X's.
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);
    // W sorts before X, so the record stays first in the walk while its key changes. Next then has
    // to start from the W entry and reach x2.
    field_set(r.data(), kLast, "W");
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, 0), kStatusOk);
    ASSERT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusOk);  // continues from its new place
    EXPECT_EQ(first_of(r), "x2");
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);
    // Taking the key back does not bring back the old place: the record now counts as the newest X
    // and goes behind y1, which became an X before it.
    field_set(r.data(), kLast, "X");
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, 0), kStatusOk);
    EXPECT_EQ(walk(list_, 0, true), (Names{"x2", "x3", "y1", "x1"}));
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);
    // The first record is now x2, whose City was never set. Paris went to x1 alone, so the updates
    // did not touch a neighbour.
    EXPECT_EQ(field_string(r.data(), kCity), "");
    EXPECT_EQ(walk(list_, 0, false).back(), "x2");
}

TEST_P(RecordManagerTest, DeleteKeepsThePlaceForNextAndPrevious) {
    for (const char* f : {"a", "b", "c"})
        ASSERT_EQ(insert(list_, contact("Same", "", "", "", f)), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);
    ASSERT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusOk);  // b
    uint16_t length = kRecordLength;
    ASSERT_EQ(record_call(kOpDelete, list_, r.data(), length, key, 0), kStatusOk);
    // After a delete there is no current record to delete or update, although the place it held is
    // still remembered for next and previous. The two refused calls do not disturb that place.
    EXPECT_EQ(record_call(kOpDelete, list_, r.data(), length, key, 0), kStatusInvalidPositioning);
    EXPECT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, 0), kStatusInvalidPositioning);
    // The step starts from the gap left by "b", so it neither skips "c" nor goes back to "a".
    ASSERT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "c");
    ASSERT_EQ(record_call(kOpDelete, list_, r.data(), length, key, 0), kStatusOk);
    // With "b" and "c" both gone, previous from the gap left by "c" reaches "a".
    ASSERT_EQ(get(kOpGetPrevious, list_, 0, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "a");
    uint8_t area[kFileSpecSize];
    length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpStat, list_, area, length, key, 0), kStatusOk);
    EXPECT_EQ(file_spec_record_total(area), 1u);
}

TEST_P(RecordManagerTest, AChangeByAnotherOpenSinceTheRecordWasReadIsNeverOverwritten) {
    // Two runs show Jones; one saves its edit, then the other's save and delete are refused
    // with status 80 and change nothing, until it reads the record again.
    ASSERT_EQ(insert(list_, contact("Jones")), kStatusOk);
    uint8_t other[kPositionBlockSize] = {};
    char name[] = "CLIENTS.PRX ";
    uint16_t length = kRecordLength;
    ASSERT_EQ(record_call(kOpOpen, other, nullptr, length, name, 0), kStatusOk);
    std::vector<uint8_t> a, b;
    uint8_t a_key[16] = {}, b_key[16] = {};
    // Both opens read the record before either changes it. Each open has its own memory of what it
    // read, and that is what an update or delete is compared with.
    ASSERT_EQ(get(kOpGetFirst, list_, 0, a, a_key), kStatusOk);
    ASSERT_EQ(get(kOpGetFirst, other, 0, b, b_key), kStatusOk);

    field_set(b.data(), kCity, "FromB");
    length = kRecordLength;
    ASSERT_EQ(record_call(kOpUpdate, other, b.data(), length, b_key, 0), kStatusOk);
    field_set(a.data(), kCity, "FromA");
    length = kRecordLength;
    EXPECT_EQ(record_call(kOpUpdate, list_, a.data(), length, a_key, 0), kStatusRecordChanged);
    // A delete is checked in the same way as an update, since it would lose the other program's
    // edit just as surely.
    EXPECT_EQ(record_call(kOpDelete, list_, a.data(), length, a_key, 0), kStatusRecordChanged);
    std::vector<uint8_t> now;
    // Reading again through list_ brings in the saved text and makes it the new basis for
    // comparison, so the updates below are accepted.
    ASSERT_EQ(get(kOpGetFirst, list_, 0, now, a_key), kStatusOk);
    EXPECT_EQ(field_string(now.data(), kCity), "FromB");
    uint8_t area[kFileSpecSize];
    length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpStat, list_, area, length, a_key, 0), kStatusOk);
    EXPECT_EQ(file_spec_record_total(area), 1u);

    // Read again, the record updates; the open's own successive updates go on working.
    for (const char* city : {"FromA", "FromA2"}) {
        field_set(now.data(), kCity, city);
        length = kRecordLength;
        ASSERT_EQ(record_call(kOpUpdate, list_, now.data(), length, a_key, 0), kStatusOk) << city;
    }
    // Now the other open's copy is the stale one.
    field_set(b.data(), kCity, "FromB2");
    length = kRecordLength;
    // The other open last wrote "FromB", but the record now holds "FromA2", so the protection
    // works in this direction too.
    EXPECT_EQ(record_call(kOpUpdate, other, b.data(), length, b_key, 0), kStatusRecordChanged);
    EXPECT_EQ(record_call(kOpDelete, other, b.data(), length, b_key, 0), kStatusRecordChanged);
    ASSERT_EQ(get(kOpGetFirst, other, 0, b, b_key), kStatusOk);
    EXPECT_EQ(field_string(b.data(), kCity), "FromA2");
    length = kRecordLength;
    ASSERT_EQ(record_call(kOpDelete, other, b.data(), length, b_key, 0), kStatusOk);
    // The list is walked through list_ although the other open made the delete: a change by one
    // open is seen by the next read of another.
    EXPECT_EQ(walk(list_, 0, true), Names{});
    length = kRecordLength;
    EXPECT_EQ(record_call(kOpClose, other, nullptr, length, name, 0), kStatusOk);
}

TEST_P(RecordManagerTest, ARecordThatLeavesTheIndexByUpdateKeepsItsPlaceThere) {
    ASSERT_EQ(insert(list_, contact("A", "", "Acme", "", "a")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("B", "", "Bolt", "", "b")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("C", "", "Crane", "", "c")), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    std::memcpy(key, "Bolt", 5);
    ASSERT_EQ(get(kOpGetEqual, list_, kIndexCompany, r, key), kStatusOk);
    // Its Company emptied: the record leaves the Company index, and the steps go on from where
    // it stood, as after a delete.
    std::memset(r.data() + kCompany.offset, 0, kCompany.size);
    uint16_t length = kRecordLength;
    // The key number is the Company index, so the currency stays on that index, on an entry that
    // no longer exists.
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, kIndexCompany), kStatusOk);
    // From where "Bolt" stood, next gives Crane and then previous gives Acme. The emptied record
    // itself is met by neither.
    ASSERT_EQ(get(kOpGetNext, list_, kIndexCompany, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "c");
    ASSERT_EQ(get(kOpGetPrevious, list_, kIndexCompany, r, key), kStatusOk);
    EXPECT_EQ(first_of(r), "a");
    EXPECT_EQ(walk(list_, kIndexCompany, true), (Names{"a", "c"}));

    // The only record of an index leaving it: the steps answer end of file, not a lost position.
    ASSERT_EQ(insert(list_, contact("D", "K1", "", "", "d")), kStatusOk);
    std::memset(key, 0, sizeof key);
    // Three bytes copy the ending NUL as well. The buffer was cleared first because it still held
    // a company name, whose tail would have made this a different key.
    std::memcpy(key, "K1", 3);
    ASSERT_EQ(get(kOpGetEqual, list_, kIndexKey, r, key), kStatusOk);
    std::memset(r.data() + kKey.offset, 0, kKey.size);
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, kIndexKey), kStatusOk);
    // The index is empty now, but its place is still known. An invalid-positioning status here
    // would mean that the update had lost the currency.
    EXPECT_EQ(get(kOpGetNext, list_, kIndexKey, r, key), kStatusEndOfFile);
    EXPECT_EQ(get(kOpGetPrevious, list_, kIndexKey, r, key), kStatusEndOfFile);
    // The record is still current: a second update acts on it.
    field_set(r.data(), kCity, "Rome");
    // This differs from a delete, after which an update is refused: here the record still exists
    // and is current, though it has no entry in the index named.
    ASSERT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, kIndexKey), kStatusOk);
}

TEST_P(RecordManagerTest, StatReturnsTheSpecificationAndTheRecordTotal) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(insert(list_, contact("N")), kStatusOk);
    uint8_t area[kFileSpecSize];
    // The area is compared whole, so the fill shows up any byte that stat leaves unwritten.
    std::memset(area, 0xEE, sizeof area);
    uint8_t expect[kFileSpecSize];
    build_file_spec(expect);
    // The record total begins at offset 6, low byte first, so three records make this byte 3. The
    // rest must be as it was given to create.
    expect[6] = 3;
    uint8_t key[64] = {};
    uint16_t length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpStat, list_, area, length, key, 0), kStatusOk);
    EXPECT_EQ(length, kFileSpecSize);
    EXPECT_EQ(std::memcmp(area, expect, kFileSpecSize), 0);
    // One byte less than the 80 that the four-key specification takes, 16 + 4 * 16.
    length = 79;
    EXPECT_EQ(record_call(kOpStat, list_, area, length, key, 0), kStatusDataBufferTooShort);
}

TEST_P(RecordManagerTest, StatusesForCallsThatCannotBeCarriedOut) {
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    uint16_t length = kRecordLength;
    // Nothing reached yet on a fresh open.
    EXPECT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusInvalidPositioning);
    EXPECT_EQ(record_call(kOpUpdate, list_, r.data(), length, key, 0), kStatusInvalidPositioning);
    EXPECT_EQ(record_call(kOpGetPosition, list_, r.data(), length, key, 0),
              kStatusInvalidPositioning);
    // An insert sets the currency: next goes on from it (here to the end).
    ASSERT_EQ(insert(list_, contact("A", "K")), kStatusOk);
    EXPECT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusEndOfFile);

    // The list has four indexes, numbered 0 to 3, so 4 and -1 are just outside at either end.
    EXPECT_EQ(get(kOpGetFirst, list_, 4, r, key), kStatusInvalidKeyNumber);
    EXPECT_EQ(get(kOpGetFirst, list_, -1, r, key), kStatusInvalidKeyNumber);
    EXPECT_EQ(insert(list_, contact("B"), 9), kStatusInvalidKeyNumber);
    // The currency is now on index 1. A step under index 0 has no starting point there, so the
    // caller has to make a new get under that key first.
    ASSERT_EQ(get(kOpGetFirst, list_, 1, r, key), kStatusOk);
    EXPECT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusDifferentKeyNumber);
    EXPECT_EQ(record_call(99, list_, r.data(), length, key, 0), kStatusInvalidOperation);

    // A buffer too short for the record: nothing copied, the position kept.
    std::vector<uint8_t> small(kRecordLength, 0xEE);
    length = kRecordLength - 1;
    EXPECT_EQ(record_call(kOpGetFirst, list_, small.data(), length, key, 0),
              kStatusDataBufferTooShort);
    EXPECT_EQ(small, std::vector<uint8_t>(kRecordLength, 0xEE));
    // The length is left as the caller gave it; it is not replaced by the size that would have
    // been needed.
    EXPECT_EQ(length, kRecordLength - 1);
    // An insert needs the full fixed length too, and is refused before a record with missing bytes
    // can be stored.
    EXPECT_EQ(record_call(kOpInsert, list_, small.data(), length, key, 0),
              kStatusDataBufferTooShort);
}

TEST_P(RecordManagerTest, PositionBlocksThatNameNoOpenFileAnswerNoOpen) {
    uint8_t copy[kPositionBlockSize];
    std::memcpy(copy, list_, sizeof copy);
    uint8_t garbage[kPositionBlockSize];
    // A fixed pattern, 11, 48, 85 and so on modulo 256, so the block is nonsense but the same on
    // each run.
    for (int i = 0; i < kPositionBlockSize; ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    uint8_t forged[kPositionBlockSize];
    // The rest of the block is copied from a file that is really open, so the slot number has to
    // be checked by itself before it is used to index the table.
    std::memcpy(forged, list_, sizeof forged);
    forged[4] = 0xFF;  // a slot far outside the table
    forged[7] = 0x7F;
    uint8_t never[kPositionBlockSize] = {};

    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    uint16_t length = kRecordLength;
    // A close is refused as well as a get, so a bad block cannot close another caller's file.
    for (uint8_t* block : {never, garbage, forged}) {
        EXPECT_EQ(get(kOpGetFirst, block, 0, r, key), kStatusNoOpen);
        EXPECT_EQ(record_call(kOpClose, block, nullptr, length, key, 0), kStatusNoOpen);
    }
    EXPECT_EQ(record_call(kOpInsert, nullptr, r.data(), length, key, 0), kStatusNoOpen);
    ASSERT_EQ(record_call(kOpClose, list_, nullptr, length, key, 0), kStatusOk);
    EXPECT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusNoOpen);
    EXPECT_EQ(get(kOpGetFirst, copy, 0, r, key), kStatusNoOpen);  // a copy made before close

    // A new open reuses the slot under a new open number: the old copy stays stale.
    uint8_t again[kPositionBlockSize] = {};
    char name[] = "CLIENTS.PRX ";
    ASSERT_EQ(record_call(kOpOpen, again, nullptr, length, name, 0), kStatusOk);
    EXPECT_EQ(get(kOpGetFirst, copy, 0, r, key), kStatusNoOpen);
    // End of file, not no-open: the new open works and the list is merely empty. This shows that
    // the refusal above comes from the old block and not from the slot.
    EXPECT_EQ(get(kOpGetFirst, again, 0, r, key), kStatusEndOfFile);
    // Stop takes no position block and closes what is still open, so the block that was good a
    // moment ago is refused afterwards.
    EXPECT_EQ(record_call(kOpStop, nullptr, nullptr, length, nullptr, 0), kStatusOk);
    EXPECT_EQ(get(kOpGetFirst, again, 0, r, key), kStatusNoOpen);
}

TEST_P(RecordManagerTest, NamesAreDosNames) {
    struct Case {
        const char* name;
        int status;
    };
    // A name is a plain name of up to 8 characters with its extension: "TOOLONGNAME" has 11, and a
    // slash or a leading ".." is refused before a file is looked for. A good name that has no file
    // gives a different status, so callers can tell the two apart.
    const Case cases[] = {
        {"CLIENTS.PRX ", kStatusOk},
        {"CLIENTS.PRX", kStatusOk},  // ended by the NUL
        {"MISSING.PRX ", kStatusFileNotFound},
        {"../CLIENTS.PRX ", kStatusInvalidFileName},
        {"/etc/passwd ", kStatusInvalidFileName},
        {"TOOLONGNAME.PRX ", kStatusInvalidFileName},
        {" ", kStatusInvalidFileName},
        {"", kStatusInvalidFileName},
    };
    for (const Case& c : cases) {
        // A new block for each case, so the opens that succeed do not affect one another. They are
        // not closed, and CLIENTS.PRX is therefore open several times by the end.
        uint8_t block[kPositionBlockSize] = {};
        char name[32] = {};
        std::strcpy(name, c.name);
        uint16_t length = 0;
        EXPECT_EQ(record_call(kOpOpen, block, nullptr, length, name, 0), c.status) << c.name;
    }
    uint8_t spec[kFileSpecSize];
    // The specification is sound, so the name is the one thing left for create to refuse.
    build_file_spec(spec);
    uint16_t length = kFileSpecSize;
    char bad[] = "A/B.PRX ";
    EXPECT_EQ(record_call(kOpCreate, nullptr, spec, length, bad, 0), kStatusInvalidFileName);
    char existing[] = "CLIENTS.PRX ";
    EXPECT_EQ(record_call(kOpCreate, nullptr, spec, length, existing, -1), kStatusFileExists);
    // Replacing a file that is open here would pull it from under its reader.
    EXPECT_EQ(record_call(kOpCreate, nullptr, spec, length, existing, 0), kStatusFileBusy);
}

TEST_P(RecordManagerTest, CreateRefusesAnUnsoundSpecification) {
    // Starts from the list's sound specification and replaces one 16-bit word, low byte first, so
    // each case has a single fault: with(2, 100) writes the bytes 100 and 0 over the page size.
    auto with = [](int offset, int value) {
        std::vector<uint8_t> s(kFileSpecSize);
        build_file_spec(s.data());
        s[static_cast<size_t>(offset)] = static_cast<uint8_t>(value & 0xFF);
        s[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
        return s;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> spec;
        uint16_t length;
        int status;
    };
    // Offsets below 16 are in the file's part, the others in a key's: 16 is the first key's
    // position, 18 its length, 20 its flags, and 16 + 48 the fourth key's position. Five keys
    // would need 16 + 5 * 16 = 96 bytes, more than the area passed, so the length is what is
    // reported. The 40-byte case is sound in itself but cut short.
    const Case cases[] = {
        {"no keys", with(4, 0), kFileSpecSize, keyed::kNumberOfKeysError},
        {"more keys than given", with(4, 5), kFileSpecSize, kStatusDataBufferTooShort},
        {"short area", with(0, 228), 40, kStatusDataBufferTooShort},
        {"page size", with(2, 100), kFileSpecSize, keyed::kPageSizeError},
        {"key past the record", with(16 + 48, 228), kFileSpecSize, keyed::kKeyPositionError},
        {"key position 0", with(16, 0), kFileSpecSize, keyed::kKeyPositionError},
        {"key length 0", with(18, 0), kFileSpecSize, keyed::kKeyLengthError},
        {"segmented key", with(20, 16 | 3), kFileSpecSize, keyed::kInconsistentKeyFlags},
    };
    for (const Case& c : cases) {
        char name[] = "BAD.PRX ";
        uint16_t length = c.length;
        std::vector<uint8_t> spec = c.spec;
        EXPECT_EQ(record_call(kOpCreate, nullptr, spec.data(), length, name, 0), c.status)
            << c.what;
        // A refused create must leave no file behind, not even an empty one: opening the name
        // answers that it was not found.
        uint8_t block[kPositionBlockSize] = {};
        EXPECT_EQ(record_call(kOpOpen, block, nullptr, length, name, 0), kStatusFileNotFound)
            << c.what;
    }
}

// The four records come in a different order under Last (a, b, c, d) than under Key (c, b, a, with
// d absent), so a step shows which index the currency is on.
TEST_P(RecordManagerTest, GetPositionAndGetDirectEstablishTheCurrencyOnTheKeyGiven) {
    ASSERT_EQ(insert(list_, contact("B", "k2", "", "", "b")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("A", "k3", "", "", "a")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("C", "k1", "", "", "c")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("D", "", "", "", "d")), kStatusOk);
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    std::memcpy(key, "B", 2);
    ASSERT_EQ(get(kOpGetEqual, list_, 0, r, key), kStatusOk);
    uint8_t pos[kRecordLength] = {};
    uint16_t length = kRecordLength;
    ASSERT_EQ(record_call(kOpGetPosition, list_, pos, length, key, 0), kStatusOk);
    // A position is 4 bytes long, and the length is set to that. It has to be set back to the
    // record's size before get-direct, which returns a whole record.
    EXPECT_EQ(length, 4);
    std::memset(key, 0, sizeof key);
    ASSERT_EQ(get(kOpGetFirst, list_, 0, r, key), kStatusOk);  // move elsewhere
    length = kRecordLength;
    // The record was found under Last, but key number 1 puts the currency on the Key index. The
    // call also overwrites the position in pos with the record, and the key buffer with "k2".
    ASSERT_EQ(record_call(kOpGetDirect, list_, pos, length, key, 1), kStatusOk);
    EXPECT_EQ(field_string(pos, kFirst), "b");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 2), "k2");
    ASSERT_EQ(get(kOpGetNext, list_, 1, r, key), kStatusOk);  // under Key: k2 -> k3
    EXPECT_EQ(first_of(r), "a");
    EXPECT_EQ(get(kOpGetNext, list_, 0, r, key), kStatusDifferentKeyNumber);

    uint8_t bad[kRecordLength] = {0xFF, 0xFF, 0, 0};
    length = kRecordLength;
    EXPECT_EQ(record_call(kOpGetDirect, list_, bad, length, key, 0), kStatusInvalidRecordAddress);
    // An address that leads to no record leaves the buffer as it was.
    EXPECT_EQ(bad[0], 0xFF);
    // d has no Key: it has no place under index 1.
    std::memcpy(key, "D", 2);
    ASSERT_EQ(get(kOpGetEqual, list_, 0, r, key), kStatusOk);
    length = kRecordLength;
    ASSERT_EQ(record_call(kOpGetPosition, list_, pos, length, key, 0), kStatusOk);
    length = kRecordLength;
    // The address is good and the record exists, but it has no entry in the Key index from which
    // next or previous could go on, so the call is refused.
    EXPECT_EQ(record_call(kOpGetDirect, list_, pos, length, key, 1), kStatusNullKeyPath);
}

TEST_P(RecordManagerTest, TransactionsAreOneLevelOnOneFile) {
    std::vector<uint8_t> r;
    uint8_t key[16] = {};
    uint16_t length = 0;
    EXPECT_EQ(record_call(kOpEndTransaction, list_, nullptr, length, key, 0),
              kStatusEndWithoutBegin);
    EXPECT_EQ(record_call(kOpAbortTransaction, list_, nullptr, length, key, 0),
              kStatusEndWithoutBegin);
    ASSERT_EQ(record_call(kOpBeginTransaction, list_, nullptr, length, key, 0), kStatusOk);
    EXPECT_EQ(record_call(kOpBeginTransaction, list_, nullptr, length, key, 0),
              kStatusNestedTransaction);
    // The record total as stat tells it, inside a transaction and out of it.
    auto total = [&] {
        uint8_t area[kFileSpecSize];
        uint16_t room = sizeof area;
        EXPECT_EQ(record_call(kOpStat, list_, area, room, key, 0), kStatusOk);
        return file_spec_record_total(area);
    };
    ASSERT_EQ(insert(list_, contact("Gone", "", "", "", "gone")), kStatusOk);
    EXPECT_EQ(walk(list_, 0, true), (Names{"gone"}));  // seen inside its transaction
    EXPECT_EQ(total(), 1u);
    // The refused close leaves both the file and the transaction open, so the abort that follows
    // still works.
    EXPECT_EQ(record_call(kOpClose, list_, nullptr, length, key, 0), kStatusCloseInTransaction);
    ASSERT_EQ(record_call(kOpAbortTransaction, list_, nullptr, length, key, 0), kStatusOk);
    // The abort takes back the record and the count together, so stat and a walk agree again.
    EXPECT_EQ(walk(list_, 0, true), Names{});
    EXPECT_EQ(total(), 0u);

    ASSERT_EQ(record_call(kOpBeginTransaction, list_, nullptr, length, key, 0), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Kept", "", "", "", "kept1")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Kept", "", "", "", "kept2")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("Kept", "", "", "", "kept3")), kStatusOk);
    // A refused insert does not spoil the transaction around it: the records before it are still
    // there to commit.
    EXPECT_EQ(insert(list_, contact("Kept"), 7), kStatusInvalidKeyNumber);
    ASSERT_EQ(get(kOpGetLast, list_, 0, r, key), kStatusOk);
    // The last record is kept3, so the commit has to carry an insert and a delete of the same
    // record: 3 - 1 = 2 remain.
    ASSERT_EQ(record_call(kOpDelete, list_, r.data(), length, key, 0), kStatusOk);
    EXPECT_EQ(total(), 2u);
    ASSERT_EQ(record_call(kOpEndTransaction, list_, nullptr, length, key, 0), kStatusOk);
    // The list is closed and opened again, so what is checked next comes from the store and not
    // from this open's memory.
    ASSERT_EQ(record_call(kOpClose, list_, nullptr, length, key, 0), kStatusOk);
    char name[] = "CLIENTS.PRX ";
    ASSERT_EQ(record_call(kOpOpen, list_, nullptr, length, name, 0), kStatusOk);
    EXPECT_EQ(walk(list_, 0, true), (Names{"kept1", "kept2"}));
    EXPECT_EQ(total(), 2u);
    // A record added after the transaction draws a sequence after those drawn inside it: it
    // goes after the duplicates that came before it.
    ASSERT_EQ(insert(list_, contact("Kept", "", "", "", "kept4")), kStatusOk);
    EXPECT_EQ(walk(list_, 0, true), (Names{"kept1", "kept2", "kept4"}));
}

// A bulk load (an import) changes how the store builds its indexes, never what the list holds
// or the order in which a walk meets it: during the load, for another open of the list, after
// it, and after the list is opened again.
TEST_P(RecordManagerTest, ABulkLoadKeepsEveryIndexsOrderNullKeysAndCount) {
    uint16_t length = 0;
    uint8_t key[16] = {};
    ASSERT_EQ(insert(list_, contact("Smith", "K2", "", "", "before")), kStatusOk);
    // Without an open file there is nothing to load into, and the status is the same one that
    // record_call gives.
    EXPECT_EQ(record_bulk_load(nullptr, true, 100), kStatusNoOpen);
    ASSERT_EQ(record_call(kOpBeginTransaction, list_, nullptr, length, key, 0), kStatusOk);
    // Never inside a transaction.
    EXPECT_EQ(record_bulk_load(list_, true, 100), kStatusNestedTransaction);
    EXPECT_EQ(record_bulk_load(list_, false), kStatusTransactionError);
    ASSERT_EQ(record_call(kOpEndTransaction, list_, nullptr, length, key, 0), kStatusOk);
    ASSERT_EQ(record_bulk_load(list_, true, 100), kStatusOk);
    // Two batches, as an import commits them, and one insert alone.
    const char* zips[] = {"", "11111", "00000", "11111"};
    for (int batch = 0; batch < 2; ++batch) {
        ASSERT_EQ(record_call(kOpBeginTransaction, list_, nullptr, length, key, 0), kStatusOk);
        for (int i = 0; i < 4; ++i) {
            const std::string first = "b" + std::to_string(batch) + std::to_string(i);
            // Even i gives a Smith with no Company, odd i an Adams at Acme. The record with i == 3
            // has no Key and the one with i == 0 no zip, so each of the three nullable indexes
            // leaves out different records.
            ASSERT_EQ(insert(list_, contact(i % 2 ? "Adams" : "Smith", i == 3 ? "" : "K1",
                                            i % 2 ? "Acme" : "", zips[i], first.c_str())),
                      kStatusOk);
        }
        ASSERT_EQ(record_call(kOpEndTransaction, list_, nullptr, length, key, 0), kStatusOk);
    }
    ASSERT_EQ(insert(list_, contact("Adams", "", "", "", "alone")), kStatusOk);

    // The five Adams come first in order of insertion, then the five Smiths, with "before" ahead
    // of those loaded. Under Key, "before" has K2 and so follows the six K1 records. Under Zip,
    // 00000 comes before 11111, whatever the order of insertion.
    const Names by_last{"b01", "b03", "b11", "b13", "alone", "before", "b00", "b02", "b10", "b12"};
    const Names by_key{"b00", "b01", "b02", "b10", "b11", "b12", "before"};
    const Names by_company{"b01", "b03", "b11", "b13"};
    const Names by_zip{"b02", "b12", "b01", "b03", "b11", "b13"};
    // The same checks are run three times, during the load, through a second open and after the
    // load, so a difference between those states shows up. An ASSERT in here ends the lambda, not
    // the test.
    auto expect_whole = [&](uint8_t* block) {
        EXPECT_EQ(walk(block, kIndexLastName, true), by_last);
        EXPECT_EQ(walk(block, kIndexKey, true), by_key);
        EXPECT_EQ(walk(block, kIndexCompany, true), by_company);
        EXPECT_EQ(walk(block, kIndexZipCode, true), by_zip);
        Names back = walk(block, kIndexLastName, false);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, by_last);
        std::vector<uint8_t> r;
        // An exact search has to reach the first of the duplicates, here the record inserted
        // before the load began, so old and new entries are searched as one index.
        std::memcpy(key, index_key(contact("Smith").data(), 0), 15);
        ASSERT_EQ(get(kOpGetEqual, block, kIndexLastName, r, key), kStatusOk);
        EXPECT_EQ(first_of(r), "before");
        uint8_t spec[kFileSpecSize];
        uint16_t room = sizeof spec;
        ASSERT_EQ(record_call(kOpStat, block, spec, room, key, 0), kStatusOk);
        // One record before, 2 * 4 in the batches and one alone make 10. Records missing from some
        // indexes still count.
        EXPECT_EQ(file_spec_record_total(spec), 10u);
    };
    expect_whole(list_);  // during the load
    uint8_t other[kPositionBlockSize] = {};
    char name[] = "CLIENTS.PRX ";
    // The load does not lock the list: a read-only open succeeds while it is going on.
    ASSERT_EQ(record_call(kOpOpen, other, nullptr, length, name, -2), kStatusOk);
    expect_whole(other);  // another open, read-only, during the load
    ASSERT_EQ(record_call(kOpClose, other, nullptr, length, key, 0), kStatusOk);

    ASSERT_EQ(record_bulk_load(list_, false), kStatusOk);
    // Ending a load twice is harmless, so a caller may end it without keeping track of whether it
    // is still active.
    EXPECT_EQ(record_bulk_load(list_, false), kStatusOk);  // nothing left to build
    expect_whole(list_);
    ASSERT_EQ(insert(list_, contact("Adams", "", "", "", "after")), kStatusOk);
    ASSERT_EQ(record_call(kOpClose, list_, nullptr, length, key, 0), kStatusOk);
    ASSERT_EQ(record_call(kOpOpen, list_, nullptr, length, name, 0), kStatusOk);
    Names last = by_last;
    // The first five names are the Adams, so a later Adams goes in at index 5, after "alone" and
    // before the first Smith.
    last.insert(last.begin() + 5, "after");
    EXPECT_EQ(walk(list_, kIndexLastName, true), last);
}

// The memo file's shape: a 51-byte fixed part, a 3800-byte variable part, blank truncation.
TEST_P(RecordManagerTest, VariableRecordsComeBackWithTheirTruncatedBlanks) {
    uint8_t memo[kPositionBlockSize] = {};
    ASSERT_NO_FATAL_FAILURE(open_memo_file(memo));
    std::vector<uint8_t> m = smith_memo();
    // A zero byte at offset 126, between blanks on both sides. Cutting the trailing blanks has to
    // stop there: the blanks before it are data in the middle, and the 3724 after it must come
    // back on reading.
    m[51 + 75] = 0;
    std::vector<uint8_t> key(kMemoLength);
    uint16_t length = kMemoLength;
    ASSERT_EQ(record_call(kOpInsert, memo, m.data(), length, key.data(), 0), kStatusOk);
    // That is the 51-byte fixed part and 49 bytes of the variable part. The text and some blanks
    // are in it, the zero byte at 126 is not.
    std::vector<uint8_t> shorter(m.begin(), m.begin() + 100);  // a length of 100 is honoured
    length = 100;
    ASSERT_EQ(record_call(kOpInsert, memo, shorter.data(), length, key.data(), 0), kStatusOk);
    // One byte less than the fixed part, which has to be present in full; the variable part may be
    // shorter.
    length = 50;
    EXPECT_EQ(record_call(kOpInsert, memo, shorter.data(), length, key.data(), 0),
              kStatusDataBufferTooShort);

    // Filled with something other than blanks, so blanks that are not put back show up as 0xEE in
    // the comparison.
    std::vector<uint8_t> back(kMemoLength, 0xEE);
    std::memcpy(key.data(), "Smith", 6);
    length = kMemoLength;
    ASSERT_EQ(record_call(kOpGetEqual, memo, back.data(), length, key.data(), 0), kStatusOk);
    EXPECT_EQ(length, kMemoLength);
    EXPECT_EQ(back, m);
    length = kMemoLength;
    ASSERT_EQ(record_call(kOpGetNext, memo, back.data(), length, key.data(), 0), kStatusOk);
    // The stored length comes back, not the full one, even though this record ended in blanks too.
    // Bytes past 100 are not part of the memo and are left out of the comparison.
    EXPECT_EQ(length, 100);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), back.begin()));
    // An update that keeps the key keeps the memo's place among its duplicates.
    length = kMemoLength;
    ASSERT_EQ(record_call(kOpGetFirst, memo, back.data(), length, key.data(), 0), kStatusOk);
    back[51] = 'L';
    ASSERT_EQ(record_call(kOpUpdate, memo, back.data(), length, key.data(), 0), kStatusOk);
    length = kMemoLength;
    // Both memos have the key "Smith", so reading the first one again shows that the changed memo
    // did not move behind the shorter one.
    ASSERT_EQ(record_call(kOpGetFirst, memo, back.data(), length, key.data(), 0), kStatusOk);
    EXPECT_EQ(back[51], 'L');
    EXPECT_EQ(length, kMemoLength);
}

TEST_P(RecordManagerTest, AnUnchangedVariableRecordWithTruncatedBlanksStillUpdates) {
    // The bytes an update compares are the stored ones: a memo read back with its blanks put
    // back, or written by this open, is not taken for one another program changed.
    uint8_t memo[kPositionBlockSize] = {};
    ASSERT_NO_FATAL_FAILURE(open_memo_file(memo));
    std::vector<uint8_t> m = smith_memo();
    std::vector<uint8_t> key(kMemoLength);
    uint16_t length = kMemoLength;
    ASSERT_EQ(record_call(kOpInsert, memo, m.data(), length, key.data(), 0), kStatusOk);
    length = kMemoLength;  // straight after the insert
    // No get comes between: the insert itself makes the record current and supplies the bytes that
    // the update is compared with.
    ASSERT_EQ(record_call(kOpUpdate, memo, m.data(), length, key.data(), 0), kStatusOk);
    // In the first round the memo changes at byte 51. In the second it already has that byte, so
    // an update that writes the same bytes again is covered as well.
    for (int i = 0; i < 2; ++i) {
        length = kMemoLength;
        ASSERT_EQ(record_call(kOpGetFirst, memo, m.data(), length, key.data(), 0), kStatusOk);
        ASSERT_EQ(record_call(kOpUpdate, memo, m.data(), length, key.data(), 0), kStatusOk) << i;
        m[51] = 'L';  // changed by this open: its next update still goes through
        ASSERT_EQ(record_call(kOpUpdate, memo, m.data(), length, key.data(), 0), kStatusOk) << i;
    }
    // The update sets the record's length as well as its bytes: the memo shrinks from 3851 bytes
    // to 100, and the next get reports 100.
    length = 100;  // a shorter memo, its blanks cut off when stored
    ASSERT_EQ(record_call(kOpUpdate, memo, m.data(), length, key.data(), 0), kStatusOk);
    length = kMemoLength;
    ASSERT_EQ(record_call(kOpGetFirst, memo, m.data(), length, key.data(), 0), kStatusOk);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(record_call(kOpDelete, memo, m.data(), length, key.data(), 0), kStatusOk);
}

TEST_P(RecordManagerTest, TheKeyOfAKeyWithoutDuplicatesIsUnique) {
    // Records of 10 bytes and one key on the first 4 of them. The key flags are 0, where the memo
    // file has 1 to allow duplicates.
    uint8_t spec[32] = {10, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0,
                        0,  0, 0, 0, 0, 1, 0, 4, 0, 0, 0};  // no duplicates, not modifiable
    char name[] = "UNIQUE.DAT ";
    uint16_t length = sizeof spec;
    ASSERT_EQ(record_call(kOpCreate, nullptr, spec, length, name, 0), kStatusOk);
    uint8_t block[kPositionBlockSize] = {};
    ASSERT_EQ(record_call(kOpOpen, block, nullptr, length, name, 0), kStatusOk);
    uint8_t rec[10] = {'A', 'B', 'C', 'D', 1};
    uint8_t key[4];
    length = 10;
    ASSERT_EQ(record_call(kOpInsert, block, rec, length, key, 0), kStatusOk);
    // The refused insert does not move the currency off the first record, so the update that
    // follows acts on that one.
    EXPECT_EQ(record_call(kOpInsert, block, rec, length, key, 0), kStatusDuplicateKey);
    rec[4] = 2;  // a change outside the key is allowed
    EXPECT_EQ(record_call(kOpUpdate, block, rec, length, key, 0), kStatusOk);
    rec[0] = 'Z';
    // The key may not change once it is stored, even to a value that no other record has.
    EXPECT_EQ(record_call(kOpUpdate, block, rec, length, key, 0), kStatusModifiableError);
    uint8_t area[80];
    length = 80;
    ASSERT_EQ(record_call(kOpStat, block, area, length, key, 0), kStatusOk);
    // The length is set to what the specification takes, 16 + 16 for one key, and not to the 80
    // bytes offered.
    EXPECT_EQ(length, 32);
    // The refused duplicate was not counted.
    EXPECT_EQ(area[6], 1);
}

// What the DOS directory asks of a store: its files by name, with wildcards, in order of name.
TEST_P(RecordManagerTest, TheStoreListsFindsAndRemovesItsFiles) {
    ASSERT_EQ(insert(list_, contact("A")), kStatusOk);
    ASSERT_EQ(insert(list_, contact("B")), kStatusOk);
    uint8_t block[kPositionBlockSize] = {};
    create_list("EMPTY", block);
    ASSERT_NO_FATAL_FAILURE(create_memo_file());
    // The store is asked directly from here on, so no position block may still hold a file open.
    record_manager_reset();  // every file closed

    keyed::KeyedStore& store = record_manager_store();
    auto names = [&store](const char* pattern) {
        std::vector<keyed::StoredFile> files;
        EXPECT_EQ(store.list(pattern, files), keyed::kOk) << pattern;
        Names seen;
        for (const keyed::StoredFile& f : files) {
            seen.push_back(f.name);
            const int64_t count = f.name == "CLIENTS.PRX" ? 2 : 0;
            // A count of -1 is accepted, so a store need not supply one when it lists its files.
            // One that is given has to be right.
            if (f.record_count != -1 && f.name != "CLIENTS.NTE") {
                EXPECT_EQ(f.record_count, count) << f.name;
            }
        }
        return seen;
    };
    EXPECT_EQ(names("???????????"), (Names{"CLIENTS.NTE", "CLIENTS.PRX", "EMPTY.PRX"}));
    EXPECT_EQ(names("????????PRX"), (Names{"CLIENTS.PRX", "EMPTY.PRX"}));
    EXPECT_EQ(names("CLIENTS NTE"), (Names{"CLIENTS.NTE"}));
    EXPECT_EQ(names("E???????PRX"), (Names{"EMPTY.PRX"}));
    // No match is a success with an empty list, since the lambda expects kOk for this pattern as
    // well.
    EXPECT_EQ(names("????????DAT"), Names{});
    EXPECT_EQ(store.exists("CLIENTS.PRX"), keyed::kOk);
    EXPECT_EQ(store.exists("OTHER.PRX"), keyed::kFileNotFound);

    ASSERT_EQ(store.remove("EMPTY.PRX"), keyed::kOk);
    EXPECT_EQ(store.exists("EMPTY.PRX"), keyed::kFileNotFound);
    EXPECT_EQ(store.remove("EMPTY.PRX"), keyed::kFileNotFound);
    char empty[] = "EMPTY.PRX ";
    uint16_t length = 0;
    // The name is free again for record_call too, so both ways to the store agree that the file is
    // gone.
    EXPECT_EQ(record_call(kOpOpen, block, nullptr, length, empty, 0), kStatusFileNotFound);
    EXPECT_EQ(names("????????PRX"), (Names{"CLIENTS.PRX"}));
    char clients[] = "CLIENTS.PRX ";
    ASSERT_EQ(record_call(kOpOpen, block, nullptr, length, clients, 0), kStatusOk);
    EXPECT_EQ(walk(block, 0, true).size(), 2u);  // the other files as they were
}

// Runs the whole suite once for each store that stores_under_test returns, so what is expected
// above has to hold whichever store is behind record_call. A new store is covered by adding it
// there.
INSTANTIATE_TEST_SUITE_P(Stores, RecordManagerTest, ::testing::ValuesIn(stores_under_test()),
                         store_test_name);

}  // namespace
