// Remove: the confirmation, the neighbour that becomes current under each index, the last
// contact taking its file, a count that drifted, the header record refused, a failed delete.
#include "lists/deletion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "lists/browse.h"
#include "lists/file_select.h"
#include "lists/list_builder.h"
#include "lists/record_form.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "platform/machine/keyring.h"
#include "shell/main_menu.h"
#include "shell/program_hooks.h"
#include "support/program_fixture.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

std::string padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

class Deletion : public StartedProgram {
protected:
    // Loads the only list through the FILES window.
    void load(bool has_contacts = true) {
        host.enter();
        if (!has_contacts) host.escape();  // END OF FILE
        ASSERT_TRUE(run([] { files_list(); }));
        ASSERT_EQ(app().raw_mode, 0);
    }
    std::string current() const { return field_string(app().working_record, kLast); }
    std::string current_first() const { return field_string(app().working_record, kFirst); }
    std::string panel_last() const { return text_at(8, 27, 15); }
    std::string records_slot() const { return text_at(2, 50, 5); }
};

std::vector<std::string> first_names(const char* name) {
    std::vector<std::string> firsts;
    for (const auto& r : list_records(name, kIndexLastName))
        if (!is_header_record(r.data())) firsts.push_back(field_string(r.data(), kFirst));
    return firsts;
}

struct NeighbourCase {
    const char* what;
    std::vector<Contact> contacts;
    int index;
    int steps;  // next-record steps from the first record of the index
    const char* deleted_first;
    const char* current_first;  // the record current afterwards
};

TEST_F(Deletion, NeighbourBecomesCurrent) {
    const std::vector<Contact> names = {{"Baker", "B"}, {"Adams", "A"}, {"Clark", "C"}};
    const std::vector<Contact> twins = {{"Adams", "Ann"}, {"Baker", "B"}, {"Adams", "Al"}};
    // Davis has no Company: he is not in that index.
    const std::vector<Contact> firms = {
        {"Adams", "A", "Crane"}, {"Baker", "B", "Acme"}, {"Clark", "C", "Bolt"}, {"Davis", "D"}};
    const std::vector<Contact> keys = {indexed("Adams", "A", "", "", "K2"),
                                       indexed("Baker", "B", "", "", "K1")};
    const NeighbourCase cases[] = {
        {"first under Last Name: the next one", names, kIndexLastName, 0, "A", "B"},
        {"middle under Last Name: the one before", names, kIndexLastName, 1, "B", "A"},
        {"last under Last Name: the one before", names, kIndexLastName, 2, "C", "B"},
        {"second of two equal names: the other", twins, kIndexLastName, 1, "Al", "Ann"},
        {"first of two equal names: the other", twins, kIndexLastName, 0, "Ann", "Al"},
        {"first under Company: the next one", firms, kIndexCompany, 0, "B", "C"},
        {"last under Company: the one before", firms, kIndexCompany, 2, "A", "C"},
        {"first under Key: the header is stepped over", keys, kIndexKey, 0, "B", "A"},
    };
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh program over a fresh CLIENTS.PRX for every case.
        reset_program_state();
        for (const char* side : {"", "-wal", "-shm"})
            std::remove(path_of(std::string("CLIENTS.PRX") + side).c_str());
        video_refresh();
        program_hooks_install();
        start_program();
        make_list("CLIENTS", "Customers", {});
        add_contacts("CLIENTS", c.contacts);
        load();
        if (c.index != kIndexLastName) {
            std::memset(app().working_record, 0, kRecordLength);
            app().active_index = reposition(c.index);  // the first record of the index
        }
        for (int i = 0; i < c.steps; ++i) ASSERT_TRUE(run([] { next_record_step(); }));
        ASSERT_EQ(current_first(), c.deleted_first);

        host.type("y");
        int result = -1;
        ASSERT_TRUE(run([&] { result = delete_record(); }));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(current_first(), c.current_first);
        EXPECT_EQ(panel_last(), padded(current(), 15));
        const int left = static_cast<int>(c.contacts.size()) - 1;
        EXPECT_EQ(app().record_count, left);
        EXPECT_EQ(records_slot(), padded(std::to_string(left), 5));
        const std::vector<std::string> firsts = first_names("CLIENTS");
        EXPECT_EQ(static_cast<int>(firsts.size()), left);
        for (const std::string& first : firsts) EXPECT_NE(first, c.deleted_first);
        EXPECT_EQ(app().raw_mode, 0);
    }
}

// Only Y or y deletes; every other key leaves the record and the count, and the prompt row is
// cleared again.
TEST_F(Deletion, OnlyYesDeletes) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    load();
    struct Case {
        const char* what;
        void (*keys)(ScriptedHost&);
    };
    const Case cases[] = {
        {"n", [](ScriptedHost& h) { h.type("n"); }},
        {"N", [](ScriptedHost& h) { h.type("N"); }},
        {"Enter", [](ScriptedHost& h) { h.enter(); }},
        {"Esc", [](ScriptedHost& h) { h.escape(); }},
        {"F1", [](ScriptedHost& h) { h.extended(key::kScanF1); }},
        {"Alt+Y", [](ScriptedHost& h) { h.alt('y'); }},
    };
    for (const Case& c : cases) {
        c.keys(host);
        int result = -1;
        ASSERT_TRUE(run([&] { result = delete_record(); })) << c.what;
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(app().record_count, 2) << c.what;
        EXPECT_EQ(current(), "Adams") << c.what;
        EXPECT_EQ(list_last_names("CLIENTS", 0), (std::vector<std::string>{"Adams", "Baker"}));
        EXPECT_EQ(text_at(22, 10, 60), std::string(60, ' ')) << c.what;
    }
}

TEST_F(Deletion, AYTypedAheadOfTheQuestionNeverDeletes) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    load();
    ASSERT_TRUE(machine::keyboard_type('y', 0x15));
    host.type("n");
    ASSERT_TRUE(run([] { delete_record(); }));
    EXPECT_EQ(app().record_count, 2);
    EXPECT_TRUE(host.script_empty());
}

TEST_F(Deletion, AskedOnThePromptRow) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    load();
    EXPECT_FALSE(run([] { delete_record(); }));
    EXPECT_EQ(text_at(22, 10, 21), "Delete this record ? ");
    EXPECT_EQ(attr_at(22, 10), 0x02);  // Settings (2) on Screen Background (0)
}

TEST_F(Deletion, OnlyContactTakesItsFile) {
    make_list("CLIENTS", "Customers", {{"Adams"}});
    load();
    host.type("Y");
    int result = -1;
    ASSERT_TRUE(run([&] { result = delete_record(); }));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(file_present("CLIENTS.PRX"));
    EXPECT_EQ(app().raw_mode, 1);
    EXPECT_EQ(app().record_count, 0);
    EXPECT_EQ(text_at(1, 16, 8), "RAWMODE ");
    EXPECT_EQ(panel_last(), std::string(15, ' '));
    EXPECT_EQ(text_at(16, 27, 40), std::string(40, ' '));
    // The FILES window no longer lists it: the new-file prompt comes at once.
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_EQ(text_at(22, 10, 12), "File Name : ");
}

// Another run of the program has the list open: deleting its file would take the contacts that
// run goes on adding with it, so the file stays and the error box says it is held.
TEST_F(Deletion, OnlyContactOfAListAnotherRunHasOpenLeavesTheFile) {
    make_list("CLIENTS", "Customers", {{"Adams"}});
    std::unique_ptr<keyed::KeyedStore> other_run = keyed::make_sqlite_store(dir_);
    std::unique_ptr<keyed::KeyedFile> held;
    ASSERT_EQ(other_run->open("CLIENTS.PRX", false, held), keyed::kOk);
    load();
    host.type("y");
    ASSERT_FALSE(run([] { delete_record(); }));  // waits at the error box
    const std::string box = text_at(11, 16, 50);
    EXPECT_NE(box.find("STATUS 85"), std::string::npos) << box;
    EXPECT_TRUE(file_present("CLIENTS.PRX"));
    EXPECT_EQ(app().raw_mode, 1);
    EXPECT_EQ(text_at(1, 16, 8), "RAWMODE ");
    held.reset();
    EXPECT_EQ(list_last_names("CLIENTS", 0), std::vector<std::string>{});  // Adams is gone
}

// Another run saves an edit of the contact while this run asks whether to delete it: the
// delete is refused with the record manager's status and the contact, with the other run's
// change, is kept.
TEST_F(Deletion, AContactAnotherRunChangedMeanwhileIsKept) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    load();
    host.then([] { change_company("CLIENTS", "Adams", "FromB"); }).type("y");
    ASSERT_FALSE(run([] { delete_record(); }));  // waits at the error box
    const std::string box = text_at(11, 16, 50);
    EXPECT_NE(box.find("STATUS 80"), std::string::npos) << box;
    EXPECT_EQ(list_last_names("CLIENTS", 0), (std::vector<std::string>{"Adams", "Baker"}));
    EXPECT_EQ(field_string(list_records("CLIENTS", kIndexLastName).back().data(), kLast), "Baker");
}

// The count this run keeps is not trusted with the file: another run of the program added a
// contact, or the count drifted, and the last contact by our count leaves the file in place.
TEST_F(Deletion, DriftedCountNeverDeletesContacts) {
    make_list("CLIENTS", "Customers", {{"Adams"}});
    load();
    ASSERT_EQ(app().record_count, 1);
    add_contacts("CLIENTS", {{"Baker"}});  // another run of the program adds Baker
    host.type("y");
    ASSERT_TRUE(run([] { delete_record(); }));
    EXPECT_TRUE(file_present("CLIENTS.PRX"));
    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_EQ(app().record_count, 1);
    EXPECT_EQ(records_slot(), "1    ");
    EXPECT_EQ(current(), "Baker");
    EXPECT_EQ(list_last_names("CLIENTS", 0), std::vector<std::string>{"Baker"});
}

TEST_F(Deletion, CachedCountTooLowIsCorrected) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}, {"Clark"}});
    load();
    app().record_count = 1;
    host.type("y");
    ASSERT_TRUE(run([] { delete_record(); }));
    EXPECT_TRUE(file_present("CLIENTS.PRX"));
    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_EQ(app().record_count, 2);
    EXPECT_EQ(records_slot(), "2    ");
    EXPECT_EQ(current(), "Baker");
}

// A list that holds only its header record: Remove beeps and asks nothing; the header stays.
TEST_F(Deletion, HeaderRecordIsRefusedWithABeep) {
    make_list("EMPTY", "Nothing yet", {});
    load(false);
    host.clear_tones();
    int result = -1;
    ASSERT_TRUE(run([&] { result = delete_record(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.tones_at(500), 1);
    EXPECT_EQ(text_at(22, 10, 21), std::string(21, ' '));
    const auto records = list_records("EMPTY", 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(is_header_record(records[0].data()));
    EXPECT_TRUE(file_present("EMPTY.PRX"));

    // The header record in the working record is refused the same way.
    make_header_record(app().working_record, "Nothing yet");
    ASSERT_TRUE(run([] { delete_record(); }));
    EXPECT_EQ(host.tones_at(500), 2);
    EXPECT_EQ(list_records("EMPTY", 0).size(), 1u);
}

// Under the Company index the header record is not in the active index: a list holding only
// its header, after a search that found nothing, still refuses Edit and Remove with a beep,
// and the header record with its comment stays as it was.
TEST_F(Deletion, HeaderRecordIsRefusedUnderAnIndexThatLeavesItOut) {
    struct Case {
        const char* what;
        void (*command)();
    };
    const Case cases[] = {
        {"Edit", [] { edit_record(); }},
        {"Remove", [] { delete_record(); }},
    };
    make_list("EMPTY", "Nothing yet", {});
    load(false);
    host.type("C").type("A").enter().enter();  // Search by Company: END OF FILE
    ASSERT_TRUE(run([] { search_menu(); }));
    ASSERT_EQ(app().active_index, kIndexCompany);
    for (const Case& c : cases) {
        host.clear_tones();
        host.type("Smith").extended(key::kScanF7).type("y");
        ASSERT_TRUE(run(c.command)) << c.what;
        EXPECT_EQ(host.tones_at(500), 1) << c.what;
        const auto records = list_records("EMPTY", 0);
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_TRUE(is_header_record(records[0].data())) << c.what;
        EXPECT_EQ(field_string(records[0].data(), kNotes), "Nothing yet") << c.what;
        run([] {
            for (int code = 0;;) read_key(code);  // the keys a refused command left
        });
    }
}

// A delete the record manager refuses shows its status; count, file and panel stay.
TEST_F(Deletion, FailedDeleteChangesNothing) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    ASSERT_EQ(chmod(path_of("CLIENTS.PRX").c_str(), 0444), 0);
    load();
    host.type("y");
    EXPECT_FALSE(run([] { delete_record(); }));
    EXPECT_NE(text_at(11, 16, 50).find("ACCESS DENIED"), std::string::npos);
    window_stack_reset();
    host.type("y").escape();
    ASSERT_TRUE(run([] { delete_record(); }));
    EXPECT_EQ(app().record_count, 2);
    EXPECT_EQ(records_slot(), "2    ");
    EXPECT_EQ(current(), "Adams");
    EXPECT_EQ(panel_last(), padded("Adams", 15));
    EXPECT_EQ(app().raw_mode, 0);
    EXPECT_EQ(list_last_names("CLIENTS", 0), (std::vector<std::string>{"Adams", "Baker"}));
}

// Remove never ends the program: the main menu's dispatch returns 0 whatever the answer.
TEST_F(Deletion, RemoveReturnsToTheMainMenu) {
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    load();
    for (const char* answer : {"n", "y", "y"}) {
        host.type(answer);
        int result = -1;
        ASSERT_TRUE(run([&] { result = main_menu_dispatch(3); })) << answer;
        EXPECT_EQ(result, 0) << answer;
    }
    EXPECT_EQ(app().raw_mode, 1);
}

}  // namespace
