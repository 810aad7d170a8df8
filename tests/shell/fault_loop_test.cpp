// The fault loop: each operation that writes a file runs again and again with one host call
// failing, the first, then the second, and so on until a run meets no failure; the failure
// comes once, from then on, and as a full disk. Every run must end with the failure shown in
// the error box, never a success reported for what was not done, and every file that was
// there before kept whole: byte for byte, or for a list, opening, passing the store's
// integrity check and holding what it held.
#include "support/fault_loop.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "labels/print_menu.h"
#include "memo/memo_print.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/calendar.h"
#include "platform/printer.h"
#include "platform/record_manager.h"
#include "platform/sqlite_store.h"
#include "settings/config.h"
#include "store/file_select.h"
#include "store/list_builder.h"
#include "support/loop_runs.h"
#include "support/program_fixture.h"
#include "support/snapshot_host.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "tui/keys.h"

namespace {

using Names = std::vector<std::string>;

// What the loops of one test did, said when it ends.
struct LoopFigures {
    int runs = 0;
    int64_t failures_injected = 0;
    int failures_shown = 0;
};

class FaultLoop : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        machine::machine_set_host(&screens);
        start_program();
    }
    void TearDown() override {
        machine::host_fault_clear();
        machine::printer_configure("");
        machine::calendar_fix(-1);
        memo_state_reset();
        std::printf("[ fault loop ] %s: %d runs, %lld failures injected, %d shown, 0 crashes\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), figures.runs,
                    static_cast<long long>(figures.failures_injected), figures.failures_shown);
        ProgramFixture::TearDown();
    }

    // A fresh program on a fresh machine, as a new run of it starts.
    void restart() {
        reset_program_state();
        machine::machine_reset(adapter_, &screens);
        start_program();
    }

    // Runs the operation with the fault armed; true when it returned (not ended for want of
    // keys). What the fault did is in `outcome`.
    bool under_fault(const Fault& fault, const std::function<void()>& operation) {
        arm_fault(fault);
        const bool returned = run(operation);
        outcome = disarm_fault();
        return returned;
    }

    // The texts of the error boxes the program waited on since the screens were cleared: a
    // box titled " ERROR " in its top border, wherever it stands (the memo screen has its own).
    Names boxes_shown() const {
        Names texts;
        for (const std::string& screen : screens.screens) {
            for (int row = 0; row + 1 < 25; ++row) {
                const std::string top = SnapshotHost::text(screen, row, 0, 80);
                const size_t title = top.find(" ERROR ");
                if (title == std::string::npos || title == 0) continue;
                size_t left = title - 1, right = title + 7;
                while (left > 0 && top[left] == '\xCD') --left;
                while (right + 1 < top.size() && top[right] == '\xCD') ++right;
                if (left >= right) continue;
                std::string text = SnapshotHost::text(screen, row + 1, static_cast<int>(left + 1),
                                                      static_cast<int>(right - left - 1));
                const size_t first = text.find_first_not_of(' ');
                const size_t last = text.find_last_not_of(' ');
                text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
                if (texts.empty() || texts.back() != text) texts.push_back(text);
            }
        }
        return texts;
    }
    // Counts a run whose failure was shown.
    void note_shown(const Names& shown) {
        if (!shown.empty()) ++figures.failures_shown;
    }

    // Every name in the program's directory, the host's hidden files too.
    std::set<std::string> directory() const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }

    // The bytes of closed files, to put back before each run; put_back also removes what the
    // store keeps beside a file while it is open.
    std::map<std::string, std::string> keep(const Names& names) const {
        std::map<std::string, std::string> kept;
        for (const std::string& name : names) {
            EXPECT_FALSE(file_present(name + "-wal")) << name << " not closed";
            kept[name] = read_file(name);
        }
        return kept;
    }
    void put_back(const std::map<std::string, std::string>& kept) const {
        for (const auto& [name, bytes] : kept) {
            for (const char* beside : {"-wal", "-shm", "-journal"})
                std::remove(path_of(name + beside).c_str());
            write_file(name, bytes);
        }
    }

    // The list or memo file passes the store's integrity check (nothing holds it open).
    void expect_whole(const std::string& name) const {
        std::string report;
        EXPECT_TRUE(keyed::keyed_store_check(path_of(name), report)) << name << ": " << report;
    }

    // Runs `attempt` under the faults of the disk (files and the keyed store), then under
    // those of the program's heap. For each, one clean run counts the calls, then each kind of
    // fault comes at call 1, 2, ... of those calls (in the light mode at the first, the last
    // and some between), and last past the calls of the clean run, until a run meets no
    // failure: the operation completes again once the fault is beyond its calls.
    void loop(const std::function<void(const Fault&)>& attempt) {
        pass(kDiskCalls, {kFaultKinds[0], kFaultKinds[1], kFaultKinds[2]}, attempt, true);
        if (::testing::Test::HasFatalFailure()) return;
        // A heap block that cannot be had has no errno: once, and from then on.
        pass(machine::kCallAlloc, {kFaultKinds[0], kFaultKinds[1]}, attempt, false);
    }
    void pass(unsigned calls, std::initializer_list<FaultKind> kinds,
              const std::function<void(const Fault&)>& attempt, bool must_call) {
        const int64_t clean_calls = attempt_once({calls, INT64_MAX, kFaultKinds[0]}, attempt);
        ASSERT_EQ(outcome.failures, 0);
        if (must_call) {
            ASSERT_GT(clean_calls, 0) << "the operation makes none of the calls";
        }
        if (clean_calls == 0) return;
        for (const FaultKind& kind : kinds) {
            for (const int64_t at : fault_points(clean_calls)) {
                attempt_once({calls, at, kind}, attempt);
                if (::testing::Test::HasFatalFailure()) return;
            }
            bool completed = false;
            for (int64_t at = clean_calls + 1; at <= clean_calls + kSlack && !completed; ++at) {
                attempt_once({calls, at, kind}, attempt);
                if (::testing::Test::HasFatalFailure()) return;
                completed = outcome.failures == 0;
            }
            EXPECT_TRUE(completed) << "no run completed with the fault past call " << clean_calls;
        }
    }
    // One run under the fault; the calls it made.
    int64_t attempt_once(const Fault& fault, const std::function<void(const Fault&)>& attempt) {
        SCOPED_TRACE(fault_name(fault));
        screens = SnapshotHost{};  // no key left over from the run before
        outcome = {};
        ++figures.runs;
        attempt(fault);
        figures.failures_injected += outcome.failures;
        return outcome.calls;
    }
    // The calls to fail: every one in the full mode; in the light mode every one of a short
    // operation, else the first and last eight and eight spread between.
    static std::vector<int64_t> fault_points(int64_t calls) {
        constexpr int64_t kEnds = 8;
        const bool full = loop_runs(0, 1) == 1;
        std::vector<int64_t> points;
        if (full || calls <= 3 * kEnds) {
            for (int64_t at = 1; at <= calls; ++at) points.push_back(at);
            return points;
        }
        for (int64_t at = 1; at <= kEnds; ++at) points.push_back(at);
        for (int64_t i = 1; i <= kEnds; ++i)
            points.push_back(kEnds + i * (calls - 2 * kEnds) / (kEnds + 1));
        for (int64_t at = calls - kEnds + 1; at <= calls; ++at) points.push_back(at);
        return points;
    }

    // How far past the clean run's calls a run may still meet the fault (the store's own
    // housekeeping varies a little between runs).
    static constexpr int64_t kSlack = 64;
    SnapshotHost screens;
    FaultOutcome outcome;
    LoopFigures figures;
};

bool heap_fault(const Fault& fault) { return fault.calls == machine::kCallAlloc; }

bool any_of(const Names& shown, std::initializer_list<const char*> texts) {
    for (const std::string& s : shown)
        for (const char* t : texts)
            if (s == t) return true;
    return false;
}

std::string joined(const Names& texts) {
    std::string out;
    for (const std::string& t : texts) out += "[" + t + "] ";
    return out;
}

// The Last names of a list's contacts, sorted; the header record left out.
Names contacts_of(const char* list) {
    Names lasts = list_last_names(list, kIndexLastName);
    std::sort(lasts.begin(), lasts.end());
    return lasts;
}

// PRX.CFG is written beside the old one and takes its place only when all of it is on the
// disk: a failed write shows message 56 and leaves the old file as it was, byte for byte.
TEST_F(FaultLoop, ConfigurationWriting) {
    const std::string old_file = read_file("PRX.CFG");
    const std::set<std::string> old_directory = directory();
    label_format().labels_across = label_format().labels_across == 1 ? 2 : 1;
    count_calls(kDiskCalls);
    config_write();
    const int64_t calls = disarm_fault().calls;
    const std::string new_file = read_file("PRX.CFG");
    ASSERT_NE(new_file, old_file);

    loop([&](const Fault& fault) {
        write_file("PRX.CFG", old_file);
        screens.type("xxxx");
        EXPECT_TRUE(under_fault(fault, [] { config_write(); }));
        const Names shown = boxes_shown();
        note_shown(shown);
        EXPECT_EQ(directory(), old_directory) << "a file left behind";
        if (shown.empty()) {
            // Only the directory's flush, the last call, may fail after the new file took
            // the old one's place: the file is whole either way.
            if (outcome.failures > 0) {
                EXPECT_EQ(fault.at, calls) << "a failure not shown";
            }
            EXPECT_EQ(read_file("PRX.CFG"), new_file);
        } else {
            EXPECT_EQ(shown, Names{"Couldn't open configuation file."});
            EXPECT_EQ(read_file("PRX.CFG"), old_file);
        }
    });
}

// Export reads the loaded list and writes NAME.SDF: a failed open, write or close shows its
// status, the export does not end as a complete one, and the list is as it was.
TEST_F(FaultLoop, Export) {
    constexpr int kContacts = 600;  // over 130 KB of SDF lines: several writes of the stream
    make_list("CLIENTS", "Customers", {});
    std::vector<Contact> contacts;
    Names lasts;
    for (int i = 0; i < kContacts; ++i) lasts.push_back("C" + std::to_string(100000 + i));
    for (const std::string& last : lasts) contacts.push_back({last.c_str(), "Pat", "Acme"});
    add_contacts("CLIENTS", contacts);
    const std::vector<std::vector<uint8_t>> old_records = list_records("CLIENTS", 0);
    ASSERT_EQ(old_records.size(), static_cast<size_t>(kContacts + 1));
    const size_t whole_export = static_cast<size_t>(kContacts) * 217u;

    loop([&](const Fault& fault) {
        restart();
        load_list("CLIENTS", kContacts);
        redraw_main_screen();
        std::remove(path_of("OUT.SDF").c_str());
        screens.type("seOUT\rxxxx");
        EXPECT_TRUE(under_fault(fault, [] { export_menu(); }));
        const Names shown = boxes_shown();
        note_shown(shown);
        reset_program_state();
        expect_whole("CLIENTS.PRX");
        EXPECT_EQ(list_records("CLIENTS", 0), old_records);
        if (outcome.failures == 0) {
            EXPECT_TRUE(shown.empty()) << joined(shown);
            EXPECT_EQ(read_file("OUT.SDF").size(), whole_export);
            return;
        }
        if (heap_fault(fault)) {
            // A menu or window without memory: the export is whole, never begun, or shown.
            if (shown.empty() && file_present("OUT.SDF")) {
                EXPECT_EQ(read_file("OUT.SDF").size(), whole_export) << "a part export unshown";
            }
            return;
        }
        EXPECT_TRUE(any_of(shown, {"DISK FULL", "I/O ERROR", "Couldn't open export file"}))
            << "a failure not shown: " << joined(shown);
        EXPECT_LT(read_file("OUT.SDF").size(), whole_export);
    });
}

// Import adds the lines of IN.DEL to the loaded list in transactions of a thousand: after a
// failure the list is whole, holds every contact it held and only lines of the file, once
// each; RECORDS says what the list holds; and a run that shows no failure stored every line.
TEST_F(FaultLoop, Import) {
    constexpr int kLines = 2500;  // two whole transactions and a last one
    make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
    std::string file;
    Names lines;
    for (int i = 0; i < kLines; ++i) {
        lines.push_back("I" + std::to_string(100000 + i));
        file += "Acme," + lines.back() + ",Pat\r\n";
    }
    write_file("IN.DEL", file);
    reset_program_state();
    const auto kept = keep({"CLIENTS.PRX"});
    const Names old_contacts = {"Adams", "Baker"};
    Names everything = old_contacts;
    everything.insert(everything.end(), lines.begin(), lines.end());
    std::sort(everything.begin(), everything.end());

    loop([&](const Fault& fault) {
        put_back(kept);
        restart();
        load_list("CLIENTS", 2);
        redraw_main_screen();
        for (int& f : label_format().field_flags) f = 0;
        label_format().field_flags[kLabelCompany] = 1;
        // Escape at the first box ends the import; the rest answer what follows it.
        screens.type("din\r\x1b\x1b\x1b\x1b\x1b\x1b");
        EXPECT_TRUE(under_fault(fault, [] { import_menu(); }));
        const int counted = app().record_count;
        const Names shown = boxes_shown();
        note_shown(shown);
        reset_program_state();
        expect_whole("CLIENTS.PRX");
        const Names held = contacts_of("CLIENTS");
        EXPECT_EQ(static_cast<size_t>(counted), held.size()) << "RECORDS is not what is held";
        EXPECT_TRUE(
            std::includes(held.begin(), held.end(), old_contacts.begin(), old_contacts.end()))
            << "an old contact lost";
        EXPECT_TRUE(std::includes(everything.begin(), everything.end(), held.begin(), held.end()))
            << "a contact that is neither old nor a line, or a line stored twice";
        // The import ends at the first failure: what it stored is the file's first lines,
        // never a line after one that was lost.
        Names imported;
        std::set_difference(held.begin(), held.end(), old_contacts.begin(), old_contacts.end(),
                            std::back_inserter(imported));
        EXPECT_TRUE(std::equal(imported.begin(), imported.end(), lines.begin()))
            << "the lines stored are not the file's first " << imported.size();
        if (shown.empty()) {
            // Without memory for the menu the import never begins.
            EXPECT_TRUE(held == everything || (heap_fault(fault) && held == old_contacts))
                << "lines lost with no failure shown: " << held.size() << " held";
        } else {
            EXPECT_GT(outcome.failures, 0) << joined(shown);
        }
    });
}

// A new list from the FILES window: the file, its header record with the comment, the first
// contact. Whichever call fails, the failure is shown; a list left behind is whole and starts
// with its header; the loaded list's count is what it holds; the other list and PRX.CFG are
// as they were.
TEST_F(FaultLoop, ListCreation) {
    make_list("OTHER", "Others", {{"Zed"}});
    reset_program_state();
    const auto kept = keep({"OTHER.PRX"});
    const std::string config = read_file("PRX.CFG");

    loop([&](const Fault& fault) {
        put_back(kept);
        for (const char* name : {"NEWLIST.PRX", "NEWLIST.PRX-wal", "NEWLIST.PRX-shm"})
            std::remove(path_of(name).c_str());
        restart();
        // Escape leaves the list of files for the name of a new one.
        screens.escape().type("NEWLIST").enter().type("Customers").enter();
        screens.type("Adams").extended(key::kScanF7);
        for (int i = 0; i < 8; ++i) screens.escape();
        EXPECT_TRUE(under_fault(fault, [] { files_list(); }));
        const AppState& a = app();
        const bool loaded = a.raw_mode == 0;
        const int counted = a.record_count;
        const Names shown = boxes_shown();
        note_shown(shown);
        reset_program_state();
        EXPECT_EQ(read_file("PRX.CFG"), config);
        expect_whole("OTHER.PRX");
        EXPECT_EQ(contacts_of("OTHER"), Names{"Zed"});
        const bool present = file_present("NEWLIST.PRX");
        if (present) {
            expect_whole("NEWLIST.PRX");
            const auto records = list_records("NEWLIST", 0);
            ASSERT_FALSE(records.empty()) << "a list without its header record";
            EXPECT_TRUE(is_header_record(records[0].data()));
            // A comment whose update failed (shown) leaves the header's comment empty.
            const std::string comment = field_string(records[0].data(), kNotes);
            EXPECT_TRUE(comment == "Customers" || (comment.empty() && !shown.empty())) << comment;
            if (loaded) {
                EXPECT_EQ(static_cast<size_t>(counted), records.size() - 1);
            }
        }
        if (!loaded) {
            EXPECT_FALSE(present) << "a list left that is not loaded";
        }
        if (shown.empty()) {
            // Without memory for the window the creation never begins.
            EXPECT_TRUE((present && loaded) || (heap_fault(fault) && !present))
                << "the list not made, with no failure shown";
            if (present) {
                EXPECT_EQ(contacts_of("NEWLIST"), Names{"Adams"});
            }
        }
        if (outcome.failures > 0 && present && !(loaded && contacts_of("NEWLIST").size() == 1)) {
            EXPECT_FALSE(shown.empty()) << "a failure not shown";
        }
    });
}

// Saving a memo, a new one and a change to one stored: a refused save is shown, leaves the
// memo file whole with the memo stored before and nothing else, and keeps the typed text; a
// save reported done is in the file.
TEST_F(FaultLoop, MemoSaving) {
    machine::calendar_fix(1709649000);
    make_list("CLIENTS", "Customers", {{"Adams", "Ann"}, {"Baker", "Bob"}});
    load_list("CLIENTS", 2);
    memo_state_reset();
    memo_file_open();
    ASSERT_EQ(memo_list_build(), 1);
    MemoState& m = memo_state();
    field_set(m.buffer, kMemoTo, "Adams");
    field_set(m.buffer, kMemoSubject, "Kept");
    std::snprintf(memo_line(m.buffer, 0), kMemoLineSize, "%s", "the old text");
    m.new_memo = 1;
    ASSERT_EQ(memo_write(), 1);
    memo_file_close();
    memo_state_reset();
    reset_program_state();
    const auto kept = keep({"CLIENTS.PRX", "CLIENTS.NTE"});

    // The memos of CLIENTS.NTE as "subject: first line", sorted.
    auto memos = [] {
        Names out;
        uint8_t block[kPositionBlockSize] = {};
        uint8_t key[64] = {};
        std::memcpy(key, "CLIENTS.NTE ", 13);
        uint16_t length = 0;
        if (record_call(kOpOpen, block, nullptr, length, key, -2) != 0) return out;
        std::vector<uint8_t> r(kMemoRecordLength + 64);
        for (int op = kOpGetFirst;; op = kOpGetNext) {
            std::fill(r.begin(), r.end(), 0);
            length = static_cast<uint16_t>(r.size());
            if (record_call(op, block, r.data(), length, key, 0) != 0) break;
            out.push_back(field_string(r.data(), kMemoSubject) + ": " +
                          std::string(memo_line(r.data(), 0)).substr(0, 20));
        }
        record_call(kOpClose, block, nullptr, length, key, 0);
        std::sort(out.begin(), out.end());
        for (std::string& s : out) s.erase(s.find_last_not_of(' ') + 1);
        return out;
    };
    const Names before = memos();
    ASSERT_EQ(before, Names{"Kept: the old text"});

    struct Case {
        const char* what;
        bool new_memo;
        Names after;
    };
    const Case cases[] = {
        {"a new memo", true, {"Kept: the old text", "Typed: the new text"}},
        {"a change", false, {"Kept: the new text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loop([&](const Fault& fault) {
            put_back(kept);
            restart();
            load_list("CLIENTS", 2);
            memo_state_reset();
            memo_file_open();
            ASSERT_EQ(memo_list_build(), 1);
            ASSERT_EQ(m.count, 1);
            if (c.new_memo) {
                std::memset(m.buffer, 0, sizeof m.buffer);
                field_set(m.buffer, kMemoTo, "Adams");
                field_set(m.buffer, kMemoSubject, "Typed");
                m.new_memo = 1;
                m.selected = nullptr;
            } else {
                ASSERT_EQ(memo_read(m.head->position), 1);
                m.selected = m.head;
                m.new_memo = 0;
            }
            std::snprintf(memo_line(m.buffer, 0), kMemoLineSize, "%s", "the new text");
            screens.type("xxxx");
            int saved = -1;
            EXPECT_TRUE(under_fault(fault, [&] { saved = memo_write(); }));
            const Names shown = boxes_shown();
            note_shown(shown);
            const int count = m.count;
            const std::string line = memo_line(m.buffer, 0);
            memo_file_close();
            memo_state_reset();
            reset_program_state();
            expect_whole("CLIENTS.NTE");
            expect_whole("CLIENTS.PRX");
            EXPECT_EQ(contacts_of("CLIENTS"), (Names{"Adams", "Baker"}));
            EXPECT_EQ(line, "the new text") << "the typed text lost";
            if (saved == 1) {
                EXPECT_TRUE(shown.empty() || heap_fault(fault)) << joined(shown);
                EXPECT_EQ(memos(), c.after);
                // A stored memo without memory for its entry says "Not Enough Memory"; the
                // list shows it again when next built.
                if (shown.empty() || !heap_fault(fault)) {
                    EXPECT_EQ(static_cast<size_t>(count), c.after.size());
                }
            } else {
                EXPECT_EQ(saved, 0);
                EXPECT_FALSE(shown.empty()) << "a refused save not shown";
                EXPECT_EQ(memos(), before);
                EXPECT_EQ(count, 1);
            }
        });
    }
    machine::calendar_fix(-1);
}

// Labels printed to a file: the bytes are appended to what the file held. A failed open or
// write stands as a printer that is not ready, asked about before the next label; Escape
// there ends the job. The file's old bytes stay as they were, the list stays whole, and a job
// that asked nothing put every byte in the file.
TEST_F(FaultLoop, PrintingToAFile) {
    constexpr int kContacts = 300;  // some 60 KB of labels: many writes of the printer
    make_list("CLIENTS", "Customers", {});
    std::vector<Contact> contacts;
    Names lasts;
    for (int i = 0; i < kContacts; ++i) lasts.push_back("P" + std::to_string(100000 + i));
    for (const std::string& last : lasts)
        contacts.push_back({last.c_str(), "Pat", "Acme", "66212"});
    add_contacts("CLIENTS", contacts);
    reset_program_state();
    const auto kept = keep({"CLIENTS.PRX"});
    const std::string printer_file = path_of("LABELS.PRN");
    const std::string old_bytes = "An earlier printout\r\n\f";
    std::string whole_job;

    loop([&](const Fault& fault) {
        put_back(kept);
        restart();
        write_file("LABELS.PRN", old_bytes);
        machine::printer_configure(printer_file);
        load_list("CLIENTS", kContacts);
        redraw_main_screen();
        // The whole list, from the start; Escape at the printer question ends the job.
        screens.type("en\x1b\x1b\x1b\x1b");
        EXPECT_TRUE(under_fault(fault, [] {
            print_menu();
            machine::printer_idle();  // the job ends as the program next waits for a key
        }));
        bool asked = false;
        for (const std::string& screen : screens.screens)
            asked = asked || SnapshotHost::shows(screen, "The printer is not ready. Retry ? ");
        const Names shown = boxes_shown();
        if (asked || !shown.empty()) ++figures.failures_shown;
        const std::string printed = read_file("LABELS.PRN");
        machine::printer_configure("");
        reset_program_state();
        expect_whole("CLIENTS.PRX");
        EXPECT_EQ(contacts_of("CLIENTS").size(), static_cast<size_t>(kContacts));
        ASSERT_EQ(printed.substr(0, old_bytes.size()), old_bytes) << "the old printout changed";
        const std::string job = printed.substr(old_bytes.size());
        if (fault.at == INT64_MAX) {
            whole_job = job;
            EXPECT_GT(whole_job.size(), static_cast<size_t>(kContacts) * 20);
        }
        if (!asked && shown.empty()) {
            // Without memory for the menu nothing is printed.
            EXPECT_TRUE(job == whole_job || (heap_fault(fault) && job.empty()))
                << "a job that asked nothing is not whole: " << job.size() << " of "
                << whole_job.size() << " bytes";
        } else {
            EXPECT_GT(outcome.failures, 0) << joined(shown);
        }
    });
}

// A memo printed to a file: every printout that asks nothing put the whole memo after the
// file's old bytes; a failure, down to the last bytes of the form feed, is asked about.
TEST_F(FaultLoop, MemoPrintingToAFile) {
    machine::calendar_fix(1709649000);
    const std::string printer_file = path_of("MEMO.PRN");
    const std::string old_bytes = "An earlier memo\r\n\f";
    std::string whole_memo;

    loop([&](const Fault& fault) {
        restart();
        write_file("MEMO.PRN", old_bytes);
        machine::printer_configure(printer_file);
        memo_state_reset();
        MemoState& m = memo_state();
        field_set(m.buffer, kMemoTo, "Adams");
        field_set(m.buffer, kMemoSubject, "Order");
        for (int line = 0; line < kMemoLineCount; ++line)
            std::snprintf(memo_line(m.buffer, line), kMemoLineSize, "Line %d of the memo", line);
        screens.type("\x1b\x1b\x1b\x1b");
        EXPECT_TRUE(under_fault(fault, [] {
            memo_print();
            machine::printer_idle();
        }));
        bool asked = false;
        for (const std::string& screen : screens.screens)
            asked = asked || SnapshotHost::shows(screen, "The printer is not ready. Retry ? ");
        if (asked) ++figures.failures_shown;
        const std::string printed = read_file("MEMO.PRN");
        machine::printer_configure("");
        memo_state_reset();
        ASSERT_EQ(printed.substr(0, old_bytes.size()), old_bytes) << "the old printout changed";
        const std::string memo = printed.substr(old_bytes.size());
        if (fault.at == INT64_MAX) {
            whole_memo = memo;
            EXPECT_NE(whole_memo.find("Line 49 of the memo"), std::string::npos);
        }
        if (!asked) {
            EXPECT_TRUE(memo == whole_memo)
                << "a printout that asked nothing is not whole: " << memo.size() << " of "
                << whole_memo.size();
        } else {
            EXPECT_GT(outcome.failures, 0);
        }
    });
    machine::calendar_fix(-1);
}

}  // namespace
