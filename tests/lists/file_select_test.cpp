// File selection and creation: the FILES window over real list files, loading, a new file with
// its comment and first contact, refused names, failures that must end in raw mode, Change
// Comments and Raw Mode.
#include "lists/file_select.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "lists/browse.h"
#include "lists/list_builder.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/keyed_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "support/program_fixture.h"
#include "support/read_only_mount.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

constexpr uint8_t kLit = 0x70;        // black on grey: the bar
constexpr uint8_t kUnlit = 0x03;      // Setting Prompts (3) on Screen Background (0)
constexpr int kRuleCharacter = 0xC4;  // ─

// Creates NAME.PRX with a header record and `count` contacts C000000, C000001, ... in one
// transaction, so that a list of tens of thousands of contacts takes a moment only.
void make_numbered_list(const char* name, const char* comment, int count) {
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    std::memcpy(key, manager_name, sizeof manager_name);
    uint16_t length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpCreate, block, spec, length, key, 0), 0);
    length = kRecordLength;
    ASSERT_EQ(record_call(kOpOpen, block, nullptr, length, key, 1), 0);
    ASSERT_EQ(record_call(kOpBeginTransaction, block, nullptr, length, key, 0), 0);
    uint8_t record[kRecordLength];
    make_header_record(record, comment);
    length = kRecordLength;
    ASSERT_EQ(record_call(kOpInsert, block, record, length, key, 0), 0);
    for (int i = 0; i < count; ++i) {
        char last[16];
        std::snprintf(last, sizeof last, "C%06d", i);
        std::memset(record, 0, sizeof record);
        field_set(record, kLast, last);
        length = kRecordLength;
        ASSERT_EQ(record_call(kOpInsert, block, record, length, key, 0), 0);
    }
    ASSERT_EQ(record_call(kOpEndTransaction, block, nullptr, length, key, 0), 0);
    ASSERT_EQ(record_call(kOpClose, block, nullptr, length, key, 0), 0);
}

class FileSelect : public StartedProgram {
protected:
    void TearDown() override {
        keyed::keyed_store_fail_writes(-1, true);
        ProgramFixture::TearDown();
    }

    // Runs the FILES list with the keys scripted so far until the script runs dry in the
    // window; the window stays on the screen to be read.
    void open_window() {
        window_stack_reset();
        EXPECT_FALSE(run([] { files_list(); }));
    }

    // Names in the program directory.
    std::set<std::string> directory() const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string panel_last() const { return text_at(8, 27, 15); }
    std::string panel_notes() const { return text_at(16, 27, 40); }
    std::string current_file() const { return text_at(1, 16, 8); }
    std::string records_slot() const { return text_at(2, 50, 5); }
    std::string error_row() const { return text_at(11, 16, 50); }
    bool list_open() {
        AppState& a = app();
        uint8_t record[kRecordLength];
        uint16_t length = kRecordLength;
        return record_call(kOpGetFirst, a.list_position_block, record, length, a.key_buffer, 0) !=
               kStatusNoOpen;
    }
    void expect_raw_mode() {
        EXPECT_EQ(app().raw_mode, 1);
        EXPECT_EQ(app().record_count, 0);
        EXPECT_EQ(current_file(), "RAWMODE ");
        EXPECT_FALSE(list_open());
    }
};

std::string padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// Seven files give two rows of names, five and two, sorted by name whatever the directory
// order; the window covers rows 0-6 and columns 0-53.
TEST_F(FileSelect, SevenFilesInTwoSortedRows) {
    for (const char* name : {"G", "B", "F", "A", "E", "C", "D"}) make_list(name, name, {});
    open_window();

    EXPECT_EQ(char_at(0, 0), 0xC9);
    EXPECT_EQ(char_at(0, 53), 0xBB);
    EXPECT_EQ(text_at(0, 23, 7), " FILES ");
    EXPECT_EQ(text_at(1, 2, 41), padded("A         B         C         D         E", 41));
    EXPECT_EQ(text_at(2, 2, 11), "F         G");
    for (int column = 1; column <= 52; ++column) EXPECT_EQ(char_at(3, column), kRuleCharacter);
    EXPECT_EQ(text_at(4, 2, 20), padded("Records : 0", 20));
    EXPECT_EQ(text_at(5, 2, 40), padded("A", 40));
    EXPECT_EQ(char_at(6, 0), 0xC8);
    EXPECT_EQ(char_at(6, 53), 0xBC);
    EXPECT_NE(char_at(7, 0), 0xBA);  // nothing of the window below its bottom border
    for (int column = 2; column <= 9; ++column) EXPECT_EQ(attr_at(1, column), kLit);
    EXPECT_EQ(attr_at(1, 12), kUnlit);
}

TEST_F(FileSelect, ArrowsMoveTheBarAndWrapOnlyForward) {
    for (const char* name : {"G", "B", "F", "A", "E", "C", "D"}) make_list(name, name, {});
    struct Case {
        const char* what;
        std::vector<int> scans;
        int row, column;
        const char* comment;
    };
    const Case cases[] = {
        {"six times Down reaches the last name", {80, 80, 80, 80, 80, 80}, 2, 12, "G"},
        {"Down on the last name lights the first", {80, 80, 80, 80, 80, 80, 80}, 1, 2, "A"},
        {"Up on the first name does nothing", {72}, 1, 2, "A"},
        {"Right then Left comes back", {77, 77, 75}, 1, 12, "B"},
        {"Right from the fifth name goes to the next row", {77, 77, 77, 77, 77}, 2, 2, "F"},
        {"Left from the sixth name goes to the row above", {80, 80, 80, 80, 80, 75}, 1, 42, "E"},
    };
    for (const Case& c : cases) {
        for (int scan : c.scans) host.extended(scan);
        open_window();
        EXPECT_EQ(attr_at(c.row, c.column), kLit) << c.what;
        EXPECT_EQ(attr_at(c.row, c.column + 7), kLit) << c.what;
        int lit = 0;
        for (int row = 1; row <= 2; ++row)
            for (int column = 2; column < 52; ++column) lit += attr_at(row, column) == kLit;
        EXPECT_EQ(lit, 8) << c.what;
        EXPECT_EQ(text_at(5, 2, 40), padded(c.comment, 40)) << c.what;
    }
}

TEST_F(FileSelect, EnterLoadsTheListUnderTheBar) {
    make_list("ALPHA", "First list", {{"Zeta"}});
    make_list("CLIENTS", "Customers", {{"Clark"}, {"Adams"}, {"Baker"}});
    const size_t blocks = heap_blocks_in_use();
    host.extended(80).enter();
    ASSERT_TRUE(run([] { files_list(); }));

    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_STREQ(app().current_file_name, "CLIENTS");
    EXPECT_EQ(app().record_count, 3);
    EXPECT_EQ(app().active_index, 0);
    EXPECT_EQ(field_string(app().working_record, kLast), "Adams");
    EXPECT_EQ(current_file(), "CLIENTS ");
    EXPECT_EQ(text_at(2, 16, 9), "Last Name");
    EXPECT_EQ(records_slot(), "3    ");
    EXPECT_EQ(panel_last(), padded("Adams", 15));
    EXPECT_EQ(window_top(), nullptr);
    EXPECT_EQ(heap_blocks_in_use(), blocks);
    // The position is on Adams: the next step reaches Baker.
    ASSERT_TRUE(run([] { next_record_step(); }));
    EXPECT_EQ(field_string(app().working_record, kLast), "Baker");
}

// A list of more than 32,767 contacts shows its true count in the window and once loaded.
TEST_F(FileSelect, LargeListShowsItsExactCount) {
    make_numbered_list("BIG", "Forty thousand", 40000);
    open_window();
    EXPECT_EQ(text_at(3, 2, 20), padded("Records : 40000", 20));
    host.enter();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_EQ(app().record_count, 40000);
    EXPECT_EQ(records_slot(), "40000");
}

// A file holding only its header record loads with a count of 0: END OF FILE is shown, and
// the header (its comment in Notes) is not shown as a contact.
TEST_F(FileSelect, ListWithoutContactsLoadsEmpty) {
    make_list("EMPTY", "Nothing yet", {});
    open_window();
    EXPECT_EQ(text_at(3, 2, 20), padded("Records : 0", 20));
    EXPECT_EQ(text_at(4, 2, 40), padded("Nothing yet", 40));

    host.enter();
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_NE(error_row().find("END OF FILE"), std::string::npos);
    window_stack_reset();
    host.enter().escape();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_EQ(app().record_count, 0);
    EXPECT_EQ(records_slot(), "0    ");
    EXPECT_FALSE(is_header_record(app().working_record));
    EXPECT_EQ(panel_notes(), std::string(40, ' '));
}

// Files that cannot be read are listed with the others: one error box for their status, the
// status in place of the comment; loading one ends in raw mode.
TEST_F(FileSelect, UnreadableFilesAreListedAndLoadingOneEndsInRawMode) {
    make_list("ALPHA", "Good", {{"Adams"}});
    write_file("JUNK.PRX", "this is not a mailing list");
    write_file("JUNK2.PRX", "neither is this");
    make_list("ZULU", "Good too", {{"Young"}});
    host.escape();  // the one error box
    host.extended(80);
    open_window();
    EXPECT_EQ(text_at(1, 2, 34), "ALPHA     JUNK      JUNK2     ZULU");
    EXPECT_EQ(attr_at(1, 12), kLit);
    EXPECT_EQ(text_at(3, 2, 20), padded("Records :", 20));
    EXPECT_EQ(text_at(4, 2, 40), padded("NOT BTRV FILE", 40));

    // Load a good list first, then the junk: the error box, then raw mode with nothing open.
    host.escape().enter();
    ASSERT_TRUE(run([] { files_list(); }));
    ASSERT_EQ(app().raw_mode, 0);
    window_stack_reset();
    host.escape().extended(80).enter().escape();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_TRUE(host.script_empty());
    expect_raw_mode();
    EXPECT_EQ(records_slot(), "0    ");
}

// More than 100 files: the window keeps to the screen (20 rows of names, rows 0-24) and
// scrolls a row at a time, so that every file can be reached and loaded.
TEST_F(FileSelect, MoreThanAHundredFilesScrollWithinTheScreen) {
    for (int i = 0; i < 101; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "F%03d", i);
        make_list(name, name, {});
    }
    open_window();
    EXPECT_EQ(char_at(24, 0), 0xC8);  // the bottom border on the last screen row
    EXPECT_EQ(char_at(21, 1), kRuleCharacter);
    EXPECT_EQ(text_at(20, 42, 4), "F099");
    EXPECT_EQ(char_at(20, 53), 0x19);  // names below the rows shown
    EXPECT_EQ(char_at(1, 53), 0xBA);   // none above

    for (int i = 0; i < 100; ++i) host.extended(80);
    open_window();
    EXPECT_EQ(text_at(20, 2, 4), "F100");
    EXPECT_EQ(attr_at(20, 2), kLit);
    EXPECT_EQ(text_at(20, 12, 40), std::string(40, ' '));
    EXPECT_EQ(text_at(1, 2, 4), "F005");
    EXPECT_EQ(char_at(1, 53), 0x18);  // names above
    EXPECT_EQ(char_at(20, 53), 0xBA);
    EXPECT_EQ(text_at(23, 2, 40), padded("F100", 40));

    // Back up past the first row shown: the names scroll back.
    for (int i = 0; i < 100; ++i) host.extended(80);
    for (int i = 0; i < 100; ++i) host.extended(72);
    open_window();
    EXPECT_EQ(text_at(1, 2, 4), "F000");
    EXPECT_EQ(attr_at(1, 2), kLit);
    EXPECT_EQ(char_at(1, 53), 0xBA);

    for (int i = 0; i < 100; ++i) host.extended(80);
    host.enter().escape();  // END OF FILE: the list holds no contact
    window_stack_reset();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_STREQ(app().current_file_name, "F100");
    EXPECT_EQ(app().raw_mode, 0);
}

TEST_F(FileSelect, NewFileWithCommentAndFirstContact) {
    host.type("CLIENTS").enter();
    host.type("Customers").enter();
    host.type("Adams").extended(key::kScanF7);
    host.escape();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_TRUE(host.script_empty());

    EXPECT_TRUE(file_present("CLIENTS.PRX"));
    const auto records = list_records("CLIENTS", 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(is_header_record(records[0].data()));
    EXPECT_EQ(field_string(records[0].data(), kNotes), "Customers");
    EXPECT_EQ(field_string(records[1].data(), kLast), "Adams");
    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_EQ(app().record_count, 1);
    EXPECT_EQ(current_file(), "CLIENTS ");
    EXPECT_EQ(text_at(2, 16, 9), "Last Name");
    EXPECT_EQ(records_slot(), "1    ");
    EXPECT_EQ(panel_last(), padded("Adams", 15));
}

TEST_F(FileSelect, NewFileThatReceivedNoContactIsDeleted) {
    host.type("CLIENTS").enter().type("Customers").enter().escape();
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_NE(error_row().find("File deleted since no records were added."), std::string::npos);
    EXPECT_FALSE(file_present("CLIENTS.PRX"));
    EXPECT_EQ(app().raw_mode, 1);
    EXPECT_EQ(current_file(), "RAWMODE ");
}

// A name that is not a plain DOS file name is refused with INVALID FILE NAME, and nothing is
// created, in the program directory or anywhere else.
TEST_F(FileSelect, NameThatIsNotAPlainDosNameIsRefused) {
    const std::set<std::string> before = directory();
    for (const char* name : {"../X", "/TMP/X", "A B", "A.B", "C:X", "X*", "\\X"}) {
        host.type(name).enter();
        window_stack_reset();
        EXPECT_FALSE(run([] { files_list(); })) << name;
        EXPECT_NE(error_row().find("INVALID FILE NAME"), std::string::npos) << name;
        window_stack_reset();
        host.type(name).enter().escape();
        ASSERT_TRUE(run([] { files_list(); })) << name;
        EXPECT_EQ(directory(), before) << name;
        expect_raw_mode();
    }
    struct stat st {};
    EXPECT_NE(stat((dir_ + "/../X.PRX").c_str(), &st), 0);
    EXPECT_NE(stat((dir_ + "/../X").c_str(), &st), 0);
}

TEST_F(FileSelect, ExistingNameOrEmptyNameEndsInRawMode) {
    make_list("CLIENTS", "Customers", {{"Adams"}});
    host.escape().type("clients").enter();
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_NE(error_row().find("Existing file. Please select off file list."), std::string::npos);

    window_stack_reset();
    host.escape().type("clients").enter().escape();
    ASSERT_TRUE(run([] { files_list(); }));
    expect_raw_mode();
    EXPECT_EQ(list_last_names("CLIENTS", 0), std::vector<std::string>{"Adams"});

    // An empty name: raw mode without a message (no key is left over for an error box).
    host.escape().enter();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_TRUE(host.script_empty());
    expect_raw_mode();
}

// Whichever write of the creation fails (the create, the header insert, the comment update),
// the run ends in raw mode and leaves no file behind: never a list without its header record.
TEST_F(FileSelect, FailingCreationLeavesNoFileAndRawMode) {
    bool created = false;
    for (int writes = 0; writes < 400 && !created; ++writes) {
        keyed::keyed_store_fail_writes(writes, true);
        host.type("NEWLIST").enter();
        for (int i = 0; i < 8; ++i) host.escape();
        window_stack_reset();
        ASSERT_TRUE(run([] { files_list(); })) << writes;
        keyed::keyed_store_fail_writes(-1, true);
        // Name, comment, the blank record and message 58 took one key each: nothing failed.
        created = host.keys_left() == 5;
        run([] {
            for (int code = 0;;) read_key(code);
        });
        EXPECT_FALSE(file_present("NEWLIST.PRX")) << writes;
        expect_raw_mode();
    }
    EXPECT_TRUE(created);
}

// A list that cannot be written (a read-only directory, a failing disk) names its file in the
// box: the I/O error alone does not say which file of the directory failed.
TEST_F(FileSelect, AnIoErrorAtCreationNamesTheListFile) {
    keyed::keyed_store_fail_writes(0, false);
    host.type("NEWLIST").enter();
    window_stack_reset();
    run([] { files_list(); });
    keyed::keyed_store_fail_writes(-1, true);
    EXPECT_EQ(text_at(11, 16, 50), padded("              I/O ERROR  NEWLIST.PRX", 50));
    EXPECT_FALSE(file_present("NEWLIST.PRX"));
}

TEST_F(FileSelect, ChangeCommentsWithEnterKeepsTheOldComment) {
    make_list("CLIENTS", "Customers", {{"Baker"}, {"Adams"}});
    host.enter();
    ASSERT_TRUE(run([] { files_list(); }));
    ASSERT_TRUE(run([] { next_record_step(); }));
    ASSERT_EQ(field_string(app().working_record, kLast), "Baker");

    host.enter();
    ASSERT_TRUE(run([] { change_comment(); }));
    EXPECT_EQ(field_string(list_records("CLIENTS", 0)[0].data(), kNotes), "Customers");
    // Under the Last Name index the first contact is current afterwards.
    EXPECT_EQ(field_string(app().working_record, kLast), "Adams");
    EXPECT_EQ(panel_last(), padded("Adams", 15));

    host.extended(key::kScanCtrlEnd).type("Suppliers").enter();
    ASSERT_TRUE(run([] { change_comment(); }));
    EXPECT_EQ(field_string(list_records("CLIENTS", 0)[0].data(), kNotes), "Suppliers");
    EXPECT_EQ(list_last_names("CLIENTS", 0), (std::vector<std::string>{"Adams", "Baker"}));
}

// Under another index the record current before Change Comments stays current, also when
// another record has the same key value there.
TEST_F(FileSelect, ChangeCommentsUnderAnotherIndexKeepsTheRecord) {
    make_list("CLIENTS", "Customers", {{"Adams", "Ann", "Acme"}, {"Baker", "Bob", "Acme"}});
    host.enter();
    ASSERT_TRUE(run([] { files_list(); }));
    app().active_index = reposition(kIndexCompany);
    ASSERT_TRUE(run([] { next_record_step(); }));
    ASSERT_EQ(field_string(app().working_record, kLast), "Baker");

    host.enter();
    ASSERT_TRUE(run([] { change_comment(); }));
    EXPECT_EQ(app().active_index, kIndexCompany);
    EXPECT_EQ(field_string(app().working_record, kLast), "Baker");
    ASSERT_TRUE(run([] { previous_record_step(); }));
    EXPECT_EQ(field_string(app().working_record, kLast), "Adams");
}

TEST_F(FileSelect, RawModeClosesTheList) {
    make_list("CLIENTS", "Customers", {{"Adams"}});
    host.enter();
    ASSERT_TRUE(run([] { files_list(); }));
    ASSERT_EQ(app().raw_mode, 0);

    host.type("r");
    ASSERT_TRUE(run([] { files_menu(); }));
    EXPECT_EQ(app().raw_mode, 1);
    EXPECT_EQ(current_file(), "RAWMODE ");
    EXPECT_FALSE(list_open());
    EXPECT_EQ(panel_last(), padded("Adams", 15));  // the working record stays
}

// Loading closes the list that was loaded before; the FILES window lists it like the others.
TEST_F(FileSelect, LoadAFileSwitchesLists) {
    make_list("ALPHA", "One", {{"Adams"}});
    make_list("BETA", "Two", {{"Young"}, {"Zorn"}});
    host.enter();
    ASSERT_TRUE(run([] { files_list(); }));
    host.type("l").extended(80).enter();
    ASSERT_TRUE(run([] { files_menu(); }));
    EXPECT_STREQ(app().current_file_name, "BETA");
    EXPECT_EQ(app().record_count, 2);
    EXPECT_EQ(field_string(app().working_record, kLast), "Young");
}

}  // namespace

namespace {

// The count after an insert reads the list on a handle of its own: the list's position stays on
// the contact just stored (the next step goes on from it), the working record and the key
// buffer as they were, and another run's contacts are counted too.
TEST_F(FileSelect, TheCountAfterAnInsertLeavesTheListsPosition) {
    ASSERT_NO_FATAL_FAILURE(make_list("CLIENTS", "", {{"Adams"}, {"Moss"}, {"Young"}}));
    ASSERT_NO_FATAL_FAILURE(load_list("CLIENTS", 3));
    AppState& a = app();
    std::memset(a.working_record, 0, kRecordLength);
    field_set(a.working_record, kLast, "Baker");
    ASSERT_EQ(list_call(kOpInsert, kIndexLastName), kStatusOk);
    const ListPlace stored = remember_list_place();
    ASSERT_TRUE(stored.known);
    ASSERT_NO_FATAL_FAILURE(add_contacts("CLIENTS", {{"Zeller"}}));
    keyed::keyed_store_idle();
    uint8_t record[kRecordLength], key[sizeof a.key_buffer];
    std::memcpy(record, a.working_record, kRecordLength);
    std::memcpy(key, a.key_buffer, sizeof key);

    ASSERT_EQ(recount_loaded_list(), kStatusOk);
    EXPECT_EQ(a.record_count, 5);
    EXPECT_EQ(std::memcmp(record, a.working_record, kRecordLength), 0);
    EXPECT_EQ(std::memcmp(key, a.key_buffer, sizeof key), 0);
    const ListPlace after = remember_list_place();
    ASSERT_TRUE(after.known);
    EXPECT_EQ(after.position, stored.position);
    ASSERT_EQ(list_call(kOpGetNext, kIndexLastName), kStatusOk);
    EXPECT_EQ(field_string(a.working_record, kLast), "Moss");
}

}  // namespace

namespace {

// A program directory on a read-only mount (made when the tests run as root): the FILES window
// reads its lists' counts and comments and loads one, read-only.
TEST_F(FileSelect, ListsOnAReadOnlyMountAreReadAndLoaded) {
    make_list("CLIENTS", "Customers", {{"Clark"}, {"Adams"}, {"Baker"}});
    ReadOnlyMount mounted;
    std::string why;
    if (!mounted.make(dir_, why)) GTEST_SKIP() << why;
    record_manager_reset();
    dos::set_home(mounted.path());
    open_window();
    EXPECT_EQ(text_at(3, 2, 20), padded("Records : 3", 20));
    EXPECT_EQ(text_at(4, 2, 40), padded("Customers", 40));
    host.enter();
    EXPECT_TRUE(run([] { files_list(); }));
    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_EQ(app().record_count, 3);
    EXPECT_EQ(field_string(app().working_record, kLast), "Adams");
    record_manager_reset();
    dos::set_home(dir_);
    EXPECT_TRUE(mounted.remove());
}

}  // namespace

namespace {

// The list files' store, whose listing fails (a server down, a catalog this login may not
// read).
class UnlistableStore final : public keyed::KeyedStore {
public:
    explicit UnlistableStore(const std::string& dir) : s_(keyed::make_sqlite_store(dir)) {}
    int create(const std::string& name, const uint8_t* spec, uint16_t length,
               bool keep_existing) override {
        return s_->create(name, spec, length, keep_existing);
    }
    int open(const std::string& name, bool read_only,
             std::unique_ptr<keyed::KeyedFile>& file) override {
        return s_->open(name, read_only, file);
    }
    int exists(const std::string& name) override { return s_->exists(name); }
    int remove(const std::string& name) override { return s_->remove(name); }
    int list(const char*, std::vector<keyed::StoredFile>& files) override {
        files.clear();
        return keyed::kIoError;
    }

private:
    std::unique_ptr<keyed::KeyedStore> s_;
};

std::unique_ptr<keyed::KeyedStore> make_unlistable_store(const std::string& dir) {
    return std::make_unique<UnlistableStore>(dir);
}

// A listing that fails shows its status, and no new list is offered in place of the lists
// that may well be there: the program stays in raw mode.
TEST_F(FileSelect, AListingThatFailsShowsItsStatusAndOffersNoNewList) {
    make_list("CLIENTS", "Customers", {{"Clark"}});
    record_manager_set_store(make_unlistable_store);
    std::string box;
    host.then([&] { box = error_row(); }).escape();
    window_stack_reset();
    EXPECT_TRUE(run([] { files_list(); }));
    record_manager_set_store(nullptr);
    EXPECT_TRUE(host.script_empty());
    EXPECT_NE(box.find("I/O ERROR"), std::string::npos) << box;
    expect_raw_mode();
    EXPECT_EQ(directory(), (std::set<std::string>{"CLIENTS.PRX", "PRX.CFG"}));  // no new list
}

}  // namespace
