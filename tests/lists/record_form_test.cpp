// The record form, Add and Edit, and the record panel, run on the scripted front end over
// real list files.
#include "lists/record_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "core/default_record.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/browse.h"
#include "lists/file_select.h"
#include "lists/list_builder.h"
#include "lists/record_panel.h"
#include "platform/keyed/sqlite_store.h"
#include "support/program_fixture.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen_keys.h"
#include "tui/video.h"

namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string padded(const std::string& s, int n) {
    return s + blanks(n - static_cast<int>(s.size()));
}

class RecordForm : public StartedProgram {
protected:
    void TearDown() override {
        keyed::keyed_store_fail_writes(-1, true);
        ProgramFixture::TearDown();
    }
    // The list CLIENTS with three contacts, loaded, Adams current.
    void load_three() {
        make_list("CLIENTS", "Customers",
                  {indexed("Adams", "Ann", "Acme", "66212-1234", "A1"),
                   indexed("Baker", "Bob", "Bolt", "10001-", "B1"),
                   indexed("Clark", "Cy", "Crane", "90210-", "C1")});
        load_list("CLIENTS", 3);
        show_record_panel();
    }
    // Another run saves Baker while this run edits it; after the refusal, Esc or F7 again.
    void edit_after_another_runs_edit(bool save_again, const char* company);
    // Enter from Last to the field `n` of the form.
    void to_field(int n) {
        for (int i = 0; i < n; ++i) host.enter();
    }
    std::string working(FieldSlot slot) const { return field_string(app().working_record, slot); }
    std::string panel_last() const { return text_at(8, 27, 15); }
};

TEST_F(RecordForm, AddTwoRecordsWithF4CopyingTheCompanyOfTheFirst) {
    load_three();
    host.type("Smith").enter().type("John").enter().type("Smith & Sons").extended(key::kScanF7);
    host.type("Jones").enter().enter().extended(key::kScanF4).extended(key::kScanF7);
    host.escape();
    ASSERT_TRUE(run([] { add_records(); }));

    EXPECT_EQ(app().record_count, 5);
    EXPECT_EQ(text_at(2, 50, 5), "5    ");
    EXPECT_EQ(list_last_names("CLIENTS", 0),
              (std::vector<std::string>{"Adams", "Baker", "Clark", "Jones", "Smith"}));
    for (const auto& r : list_records("CLIENTS", 0)) {
        const std::string last = field_string(r.data(), kLast);
        if (last == "Jones" || last == "Smith") {
            EXPECT_EQ(field_string(r.data(), kCompany), "Smith & Sons") << last;
        }
    }
    // The panel and the position are on the last record stored.
    EXPECT_EQ(working(kLast), "Jones");
    EXPECT_EQ(panel_last(), padded("Jones", 15));
    run([] { next_record_step(); });
    EXPECT_EQ(working(kLast), "Smith");
    // The EDITING COMMANDS panel is gone with the form.
    EXPECT_EQ(row_text(0).find("EDITING COMMANDS"), std::string::npos);
}

TEST_F(RecordForm, ShowsTheEditingCommandsWhileItRuns) {
    load_three();
    host.type("Sm");
    EXPECT_FALSE(run([] { add_records(); }));
    EXPECT_NE(row_text(0).find(" EDITING COMMANDS "), std::string::npos);
    EXPECT_NE(row_text(1).find("F1 - Help"), std::string::npos);
    EXPECT_EQ(text_at(8, 27, 15), padded("Sm", 15));
    // The form's commands are put back when it ends, even when its run is cut short.
    EXPECT_EQ(screen_key_command(key::kF3), nullptr);
    EXPECT_EQ(screen_key_command(key::kF7), nullptr);
}

TEST_F(RecordForm, EscInTheFirstBlankRecordAddsNothing) {
    load_three();
    run([] { next_record_step(); });  // Baker
    host.escape();
    ASSERT_TRUE(run([] { add_records(); }));
    EXPECT_EQ(app().record_count, 3);
    EXPECT_EQ(list_last_names("CLIENTS", 0).size(), 3u);
    EXPECT_EQ(working(kLast), "Baker");
    EXPECT_EQ(panel_last(), padded("Baker", 15));
    run([] { next_record_step(); });
    EXPECT_EQ(working(kLast), "Clark");
}

TEST_F(RecordForm, AFailedInsertShowsItsStatusAndIsNotCounted) {
    load_three();
    show_record_count();
    uint8_t adams[kRecordLength];
    std::memcpy(adams, app().working_record, kRecordLength);
    keyed::keyed_store_fail_writes(0, true);
    host.type("Smith").extended(key::kScanF7);
    EXPECT_FALSE(run([] { add_records(); }));  // waits in the error box
    EXPECT_EQ(text_at(11, 16, 50), padded(blanks(20) + "DISK FULL", 50));
    EXPECT_EQ(app().record_count, 3);
    std::memcpy(app().working_record, adams, kRecordLength);  // as before that Add

    host.type("Smith").extended(key::kScanF7).enter().escape();
    ASSERT_TRUE(run([] { add_records(); }));
    EXPECT_EQ(app().record_count, 3);
    EXPECT_EQ(text_at(2, 50, 5), "3    ");
    keyed::keyed_store_fail_writes(-1, true);
    EXPECT_EQ(list_last_names("CLIENTS", 0).size(), 3u);
    // Nothing was stored: the record current before Add is back, in the panel and the file.
    EXPECT_EQ(working(kLast), "Adams");
    run([] { next_record_step(); });
    EXPECT_EQ(working(kLast), "Baker");
}

TEST_F(RecordForm, EditAndEscPutTheRecordBack) {
    load_three();
    host.type("Zed").enter().enter().type("Zeta Corp").enter().escape();
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(working(kLast), "Adams");
    EXPECT_EQ(working(kCompany), "Acme");
    EXPECT_EQ(panel_last(), padded("Adams", 15));
    EXPECT_EQ(text_at(9, 27, 30), padded("Acme", 30));
    EXPECT_EQ(list_last_names("CLIENTS", 0), (std::vector<std::string>{"Adams", "Baker", "Clark"}));
    run([] { next_record_step(); });
    EXPECT_EQ(working(kLast), "Baker");
}

TEST_F(RecordForm, EditAndF7UpdateTheRecord) {
    load_three();
    host.extended(key::kScanCtrlEnd).type("Young").extended(key::kScanF7);
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(list_last_names("CLIENTS", 0), (std::vector<std::string>{"Baker", "Clark", "Young"}));
    EXPECT_EQ(app().record_count, 3);
    EXPECT_EQ(panel_last(), padded("Young", 15));
}

// RECORDS is the list's own count after each add: contacts another run of the program added
// to the same list meanwhile are counted too.
TEST_F(RecordForm, AddCountsTheContactsAnotherRunAdded) {
    load_three();
    add_contacts("CLIENTS", {{"Dunn"}, {"Eads"}});
    host.type("Smith").extended(key::kScanF7).escape();
    ASSERT_TRUE(run([] { add_records(); }));
    EXPECT_EQ(app().record_count, 6);
    EXPECT_EQ(text_at(2, 50, 5), "6    ");
}

// An update that fails never leaves the typed text on show as if it were stored: the panel
// shows what the list holds, the record read again or, when another run removed it, its
// neighbour in the active index.
struct FailedUpdateCase {
    const char* what;
    bool removed_by_another_run;
    const char* shown;  // Last name on show afterwards
    std::vector<std::string> stored;
};

void PrintTo(const FailedUpdateCase& c, std::ostream* os) { *os << c.what; }

class FailedUpdate : public RecordForm, public ::testing::WithParamInterface<FailedUpdateCase> {};

TEST_P(FailedUpdate, ShowsWhatTheListHolds) {
    const FailedUpdateCase& c = GetParam();
    load_three();
    run([] { next_record_step(); });  // Baker
    if (c.removed_by_another_run) remove_contact("CLIENTS", "Baker");
    else keyed::keyed_store_fail_writes(0, true);
    host.extended(key::kScanCtrlEnd).type("Young").extended(key::kScanF7).enter();
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_TRUE(host.script_empty());  // the Enter was taken by the error box
    keyed::keyed_store_fail_writes(-1, true);
    EXPECT_EQ(working(kLast), c.shown);
    EXPECT_EQ(panel_last(), padded(c.shown, 15));
    EXPECT_EQ(list_last_names("CLIENTS", 0), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    RecordForm, FailedUpdate,
    ::testing::Values(FailedUpdateCase{"DiskFull", false, "Baker", {"Adams", "Baker", "Clark"}},
                      FailedUpdateCase{"RemovedByAnotherRun", true, "Adams", {"Adams", "Clark"}}),
    [](const ::testing::TestParamInfo<FailedUpdateCase>& info) { return info.param.what; });

// The Company of every contact in NAME.PRX, by Last name.
std::vector<std::string> companies(const char* name) {
    std::vector<std::string> all;
    for (const auto& r : list_records(name, kIndexLastName))
        if (!is_header_record(r.data())) all.push_back(field_string(r.data(), kCompany));
    return all;
}

// Two runs edit Baker; the other run saves its edit first. This run's save is refused in words
// and the form comes back with the typed values: Esc leaves the other run's version on show and
// in the list, F7 saves the typed values over it. The other run's change is never overwritten
// unseen.
TEST_F(RecordForm, AnEditAnotherRunSavedMeanwhileIsRefusedInWords) {
    load_three();
    run([] { next_record_step(); });  // Baker
    host.enter().enter().extended(key::kScanCtrlEnd).type("FromA");
    host.then([] { change_company("CLIENTS", "Baker", "FromB"); }).extended(key::kScanF7);
    ASSERT_FALSE(run([] { edit_record(); }));  // waits at the error box
    const std::string box = text_at(11, 16, 50);
    EXPECT_NE(box.find("Contact changed by another run"), std::string::npos) << box;
}

// After the refusal: Esc (or F7 again) in the form that came back with the typed values.
void RecordForm::edit_after_another_runs_edit(bool save_again, const char* company) {
    load_three();
    run([] { next_record_step(); });  // Baker
    host.enter().enter().extended(key::kScanCtrlEnd).type("FromA");
    host.then([] { change_company("CLIENTS", "Baker", "FromB"); }).extended(key::kScanF7);
    std::string form_company;
    host.enter().then([&] { form_company = text_at(9, 27, 30); });
    if (save_again) host.extended(key::kScanF7);
    else host.escape();
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_TRUE(host.script_empty());
    EXPECT_EQ(form_company, padded("FromA", 30));  // the typed values came back
    EXPECT_EQ(field_string(app().working_record, kLast), "Baker");
    EXPECT_EQ(field_string(app().working_record, kCompany), company);
    EXPECT_EQ(text_at(9, 27, 30), padded(company, 30));
    EXPECT_EQ(companies("CLIENTS"), (std::vector<std::string>{"Acme", company, "Crane"}));
}

TEST_F(RecordForm, AfterAnotherRunsEditEscLeavesItsVersion) {
    edit_after_another_runs_edit(false, "FromB");
}

TEST_F(RecordForm, AfterAnotherRunsEditF7SavesOverIt) {
    edit_after_another_runs_edit(true, "FromA");
}

// The other run saved its change before this run's Edit began, while the panel still showed
// the record as it was: the form starts from the list's copy, so saving keeps that change.
TEST_F(RecordForm, EditStartsFromTheRecordAsTheListHoldsIt) {
    load_three();
    run([] { next_record_step(); });
    change_company("CLIENTS", "Baker", "FromB");
    host.extended(key::kScanF7);
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(working(kCompany), "FromB");
    EXPECT_EQ(text_at(9, 27, 30), padded("FromB", 30));
    EXPECT_EQ(companies("CLIENTS"), (std::vector<std::string>{"Acme", "FromB", "Crane"}));
}

TEST_F(RecordForm, ClearingTheCompanyUnderItsIndexTakesTheRecordOutOfIt) {
    load_three();
    app().active_index = reposition(2);
    host.enter().enter().extended(key::kScanCtrlEnd).extended(key::kScanF7);
    ASSERT_TRUE(run([] { edit_record(); }));  // no error box waited for a key
    EXPECT_EQ(list_last_names("CLIENTS", 2), (std::vector<std::string>{"Baker", "Clark"}));
    EXPECT_EQ(list_last_names("CLIENTS", 0).size(), 3u);
    EXPECT_EQ(working(kLast), "Adams");  // the record just edited stays on show
    EXPECT_EQ(panel_last(), padded("Adams", 15));
}

// Saving a record whose field of the active index was emptied takes it out of that index:
// the panel still shows the record just edited, and the steps go on from where it stood,
// without an error box.
TEST_F(RecordForm, SavingARecordOutOfTheActiveIndexShowsItAndStepsOnFromItsPlace) {
    struct Case {
        const char* what;
        int index;
        int steps;          // next-record steps from the first record of the index
        int field;          // the form field emptied (Enter presses from Last)
        const char* shown;  // the record current after the save
        const char* down;   // and after one step on
    };
    const Case cases[] = {
        {"middle of the Company index", 2, 1, 2, "Baker", "Clark"},
        {"first of the Company index", 2, 0, 2, "Adams", "Baker"},
        {"last of the Company index", 2, 2, 2, "Clark", "Baker"},  // past the end: its last
        {"first of the Key index, after the header", 1, 0, 12, "Adams", "Baker"},
        {"middle of the Zip Code index", 3, 1, 7, "Adams", "Clark"},  // 10001, 66212, 90210
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_program_state();
        video_refresh();
        start_program();
        load_three();
        std::memset(app().working_record, 0, kRecordLength);
        app().active_index = reposition(c.index);
        for (int i = 0; i < c.steps; ++i) ASSERT_TRUE(run([] { next_record_step(); }));
        const std::string edited = working(kLast);
        to_field(c.field);
        host.extended(key::kScanCtrlEnd).extended(key::kScanF7);
        ASSERT_TRUE(run([] { edit_record(); }));  // no error box waited for a key
        EXPECT_EQ(working(kLast), c.shown);
        EXPECT_EQ(panel_last(), padded(c.shown, 15));
        ASSERT_TRUE(run([] { next_record_step(); }));
        EXPECT_EQ(working(kLast), c.down);
        const auto in_index = list_last_names("CLIENTS", c.index);
        EXPECT_EQ(std::count(in_index.begin(), in_index.end(), edited), 0);
        EXPECT_EQ(list_last_names("CLIENTS", 0).size(), 3u);
    }
}

// Among records with the same Last name, Add, an Edit left with Esc and a search left with Esc
// come back to their own record, not to the first one of that name.
TEST_F(RecordForm, AddEditAndSearchStayOnTheirRecordAmongEqualNames) {
    make_list("CLIENTS", "", {{"Adams", "Ann"}, {"Adams", "Al"}, {"Baker", "Bob"}});
    load_list("CLIENTS", 3);
    ASSERT_TRUE(run([] { next_record_step(); }));
    ASSERT_EQ(working(kFirst), "Al");

    host.type("Nobody").enter().escape();  // Esc in the first blank record
    ASSERT_TRUE(run([] { add_records(); }));
    EXPECT_EQ(working(kFirst), "Al");

    host.enter().type("Alfred").escape();
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(working(kFirst), "Al");
    EXPECT_EQ(text_at(8, 51, 10), padded("Al", 10));

    host.type("Z").escape();  // Search by Zip Code, Esc at the prompt
    ASSERT_TRUE(run([] { search_menu(); }));
    EXPECT_EQ(working(kFirst), "Al");

    host.type("Adams").enter().type("Zoe").extended(key::kScanF7).escape();
    ASSERT_TRUE(run([] { add_records(); }));
    EXPECT_EQ(working(kFirst), "Zoe");
    EXPECT_EQ(text_at(8, 51, 10), padded("Zoe", 10));
    ASSERT_TRUE(run([] { next_record_step(); }));
    EXPECT_EQ(working(kLast), "Baker");
}

TEST_F(RecordForm, EditRefusesTheHeaderRecordWithABeep) {
    make_list("EMPTY", "Nothing yet", {});
    load_list("EMPTY", 0);
    ASSERT_TRUE(is_header_record(app().working_record));
    show_record_panel();
    EXPECT_EQ(text_at(16, 27, 40), blanks(40));  // the comment is not shown as a contact
    EXPECT_EQ(text_at(17, 27, 6), blanks(6));
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(host.tones_at(500), 1);
    EXPECT_EQ(row_text(0).find("EDITING COMMANDS"), std::string::npos);
    // Loading such a list may leave an empty working record over the header record's
    // position: Edit refuses that too, so the header record is never updated.
    std::memset(app().working_record, 0, kRecordLength);
    host.type("Smith").extended(key::kScanF7);
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_FALSE(host.script_empty());  // no form took the keys
    EXPECT_EQ(host.tones_at(500), 2);
    const auto records = list_records("EMPTY", 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(field_string(records[0].data(), kNotes), "Nothing yet");
}

TEST_F(RecordForm, EditInRawModeShowsNoOpenAndKeepsTheTypedRecord) {
    host.type("Smith").extended(key::kScanF7);
    EXPECT_FALSE(run([] { edit_record(); }));
    EXPECT_EQ(text_at(11, 16, 50), padded(blanks(21) + "NO OPEN", 50));
    EXPECT_EQ(working(kLast), "Smith");
    // After the box too: the panel shows the typed record, which raw-mode labels print.
    host.type("Raw").extended(key::kScanF7).type(" ");
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(working(kLast), "Rawth");
    EXPECT_EQ(panel_last(), padded("Rawth", 15));
}

// F3 and F4 copy a field and go on to the next one; the header record's mark never becomes
// a contact's Key.
TEST_F(RecordForm, F3AndF4CopyFieldsButNeverTheHeaderMark) {
    make_list("NEWLIST", "Fresh", {});
    load_list("NEWLIST", 0);  // the header record is current, as after creating a file
    uint8_t* defaults = default_record();
    field_set(defaults, kCity, "Topeka");
    field_set(defaults, kKey, "\x01X");
    // Record 1: F3 in Last is refused; F3 in City copies Topeka; F4 in Key from the header
    // record leaves the Key empty.
    host.extended(key::kScanF3).type("Ames");
    to_field(5);
    host.extended(key::kScanF3).extended(key::kScanPgDn).extended(key::kScanF4);
    host.type("x").extended(key::kScanF7);  // back on Last after the Key: Ames -> xmes
    // Record 2: F3 in Key with a default Key carrying the mark: the Key stays empty too.
    host.type("Bell").extended(key::kScanPgDn).extended(key::kScanF3).extended(key::kScanF7);
    host.escape();
    ASSERT_TRUE(run([] { add_records(); }));

    EXPECT_EQ(app().record_count, 2);
    const auto records = list_records("NEWLIST", 0);
    ASSERT_EQ(records.size(), 3u);
    int headers = 0;
    for (const auto& r : records) {
        if (is_header_record(r.data())) {
            ++headers;
            continue;
        }
        for (int i = 0; i < kKey.size; ++i) EXPECT_EQ(r[kKey.offset + i], 0) << i;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(field_string(records[1].data(), kLast), "Bell");
    EXPECT_EQ(field_string(records[2].data(), kLast), "xmes");
    EXPECT_EQ(field_string(records[2].data(), kCity), "Topeka");
    // Neither contact is under the Key index: only the header record is.
    EXPECT_EQ(list_records("NEWLIST", 1).size(), 1u);
}

TEST_F(RecordForm, F3InTheKeyCopiesTheDefaultAndGoesOnToLast) {
    load_three();
    field_set(default_record(), kKey, "DFLT");
    host.extended(key::kScanPgDn).extended(key::kScanF3).type("Q").extended(key::kScanF7);
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(working(kKey), "DFLT");
    EXPECT_EQ(working(kLast), "Qdams");
}

// The steps after a field keep the stored bytes in shape: emptied key fields are null keys
// over their whole slot, a phone number without digits is empty.
TEST_F(RecordForm, EmptiedFieldsAreZeroedOverTheirSlot) {
    make_list("CLIENTS", "",
              {indexed("Adams", "", "Acme", "A1B-2C3", "A1"),
               indexed("Baker", "", "Bolt", "10001-", "B1")});
    load_list("CLIENTS", 2);
    host.enter().enter().extended(key::kScanCtrlEnd).enter();  // Company cleared
    host.enter().enter().enter().enter();                      // on to the Zip
    // F5 keeps "A1B" for the US form (the rest of the slot still holds "2C3"); Backspace
    // then empties it.
    host.extended(key::kScanF5).extended(key::kScanEnd);
    for (int i = 0; i < 3; ++i) host.key(8, 0x0E);
    host.enter();
    host.type("12").enter();  // Phone #1 "(12": no digit after the area code
    host.extended(key::kScanPgDn).extended(key::kScanCtrlEnd).extended(key::kScanF7);
    ASSERT_TRUE(run([] { edit_record(); }));

    const uint8_t* r = app().working_record;
    for (FieldSlot slot : {kCompany, kZip, kKey, kPhone1})
        for (int i = 0; i < slot.size; ++i)
            EXPECT_EQ(r[slot.offset + i], 0) << slot.offset << "+" << i;
    // Adams is now missing from the Key, Company and Zip Code indexes.
    for (int index : {1, 2, 3})
        EXPECT_EQ(list_last_names("CLIENTS", index), std::vector<std::string>{"Baker"}) << index;
}

TEST_F(RecordForm, FieldOrderFollowsTheKeys) {
    load_three();
    struct Case {
        const char* what;
        std::function<void(ScriptedHost&)> keys;
        int row, column;  // where the cursor stands afterwards
    };
    const Case cases[] = {
        {"Up in Last goes to Key", [](ScriptedHost& h) { h.extended(key::kScanUp); }, 17, 27},
        {"Enter in Key goes to Last", [](ScriptedHost& h) { h.extended(key::kScanPgDn).enter(); },
         8, 27},
        {"PgUp goes to Last",
         [](ScriptedHost& h) { h.enter().enter().enter().extended(key::kScanPgUp); }, 8, 27},
        {"Ctrl+Home goes to Last",
         [](ScriptedHost& h) { h.enter().enter().extended(key::kScanCtrlHome); }, 8, 27},
        {"Shift+Tab goes back one", [](ScriptedHost& h) { h.enter().enter().key(0, 15); }, 8, 51},
        {"Down goes on one", [](ScriptedHost& h) { h.extended(key::kScanDown); }, 8, 51},
        {"F5 outside the Zip is refused", [](ScriptedHost& h) { h.extended(key::kScanF5); }, 8, 27},
    };
    for (const Case& c : cases) {
        c.keys(host);
        EXPECT_FALSE(run([] { record_form(); })) << c.what;
        int row = 0, column = 0;
        get_cursor(row, column);
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(column, c.column) << c.what;
    }
}

// F5 switches the Zip between the US and the Canadian form, both ways.
TEST_F(RecordForm, F5SwitchesTheZipForm) {
    const uint8_t grey_cell = make_attribute(1, 7);
    const uint8_t black_cell = make_attribute(1, 0);
    struct Case {
        const char* start;                         // the Zip before Edit
        const char* before;                        // typed into the Zip before F5
        bool canadian;                             // the form after F5
        std::function<void(ScriptedHost&)> after;  // keys after F5 (then F7)
        const char* stored;
    };
    auto nothing = [](ScriptedHost&) {};
    const Case cases[] = {
        // Empty: to the Canadian form, typed in upper case with its dash.
        {"", "", true, [](ScriptedHost& h) { h.type("k1a0b1"); }, "K1A-0B1"},
        {"66212-1234", "", true, nothing, "66212"},  // full US: its five digits kept
        {"A1B-2C3", "", false, nothing, "A1B"},      // Canadian: its three characters kept
        {"A1B-2C3", "", false,                       // and typed again as a US Zip
         [](ScriptedHost& h) { h.extended(key::kScanCtrlEnd).type("66212"); }, "66212-"},
        {"", "902", true, nothing, "902"},  // a US Zip being typed: to Canadian
    };
    for (const Case& c : cases) {
        // The form after F5, seen while its edit waits for a key.
        make_list("ZIPS", "", {indexed("Adams", "", "", c.start)});
        load_list("ZIPS", 1);
        to_field(7);
        host.type(c.before).extended(key::kScanF5);
        EXPECT_FALSE(run([] { edit_record(); })) << c.start;
        EXPECT_EQ(attr_at(13, 36), grey_cell) << c.start;
        EXPECT_EQ(attr_at(13, 44), c.canadian ? black_cell : grey_cell) << c.start;

        // The same keys to the end: the Zip stored.
        reset_program_state();
        video_refresh();
        start_program();
        load_list("ZIPS", 1);
        to_field(7);
        host.type(c.before).extended(key::kScanF5);
        c.after(host);
        host.extended(key::kScanF7);
        ASSERT_TRUE(run([] { edit_record(); })) << c.start;
        EXPECT_EQ(working(kZip), c.stored) << c.start;
        const auto stored = list_records("ZIPS", 0);
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(field_string(stored[1].data(), kZip), c.stored) << c.start;
        reset_program_state();
        video_refresh();
        start_program();
    }
}

TEST_F(RecordForm, F5InTheReenteredFormsEndsUsAndIsRefusedInCanadian) {
    load_three();
    // Adams has a US Zip: F5 to Canadian, F5 again is refused with a beep.
    to_field(7);
    host.extended(key::kScanF5).extended(key::kScanF5);
    EXPECT_FALSE(run([] { edit_record(); }));
    EXPECT_EQ(host.tones_at(500), 1);
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 13);

    // From Canadian to US, a second F5 ends the field: the form goes on to Phone #1.
    host.clear_tones();
    field_set(app().working_record, kZip, "K1A-0B1");
    show_record_panel();
    to_field(7);
    host.extended(key::kScanF5).extended(key::kScanF5);
    EXPECT_FALSE(run([] { record_form(); }));
    get_cursor(row, column);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(column, 28);  // after the phone's "(" that went in by itself
    EXPECT_EQ(host.tones_at(500), 0);
}

// A paste of 10,000 letters reaching the ZIP code, which takes digits only: the refused keys
// ring one bell that holds the program no longer than one bell's time, and Esc after the paste
// is acted on at once.
TEST_F(RecordForm, APasteOfLettersIntoTheZipCodeRingsOneBell) {
    load_three();
    to_field(7);
    host.paste(std::string(10000, 'x')).escape();
    const uint64_t before = host.elapsed_ticks();
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(host.keys_refused(), 0);
    EXPECT_EQ(host.tones_at(500), 1);
    // One tick for each script item (the Enters, the paste, Esc) and at most one bell.
    EXPECT_LE(host.elapsed_ticks() - before, 7u + 2u + 4u);
    EXPECT_EQ(field_string(app().working_record, kZip), "66212-1234");

    // A key refused later, alone, rings its own bell again.
    host.clear_tones();
    to_field(7);
    host.type("x").escape();
    ASSERT_TRUE(run([] { edit_record(); }));
    EXPECT_EQ(host.tones_at(500), 1);
}

TEST_F(RecordForm, ThePanelShowsTheActiveIndexInRedAndBothZipForms) {
    load_three();
    const uint8_t red = make_attribute(4, 7), blue = make_attribute(1, 7);
    struct Case {
        int index, row, column;
    };
    const Case fields[] = {{0, 8, 27}, {1, 17, 27}, {2, 9, 27}, {3, 13, 36}};
    for (const Case& c : fields) {
        app().active_index = c.index;
        show_record_panel();
        for (const Case& other : fields)
            EXPECT_EQ(attr_at(other.row, other.column), other.index == c.index ? red : blue)
                << "index " << c.index << " field " << other.index;
    }
    app().active_index = 0;
    show_record_panel();
    EXPECT_EQ(text_at(13, 36, 10), "66212-1234");
    field_set(app().working_record, kZip, "K1A-0B1");
    show_record_panel();
    EXPECT_EQ(text_at(13, 36, 10), "K1A-0B1   ");
    EXPECT_EQ(attr_at(13, 42), blue);
    EXPECT_EQ(attr_at(13, 43), make_attribute(1, 0));
    field_set(app().working_record, kZip, "6621");  // no dash: the Canadian form
    show_record_panel();
    EXPECT_EQ(text_at(13, 36, 10), "662-      ");
}

}  // namespace

// A list holding only its header record (another program removed its contacts): Add left
// with Esc must not bring the header's comment into the panel as a contact.
TEST_F(RecordForm, EscInAddOnAListWithoutContactsShowsNoComment) {
    make_list("EMPTY", "The file comment", {});
    host.enter();   // FILES window: load EMPTY
    host.enter();   // the END OF FILE box
    host.escape();  // Add: Esc in the first blank record
    ASSERT_TRUE(run([] {
        files_list();
        add_records();
    }));
    EXPECT_EQ(text_at(16, 27, 16), blanks(16));
    EXPECT_FALSE(is_header_record(app().working_record));
}
