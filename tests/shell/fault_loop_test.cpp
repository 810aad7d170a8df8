// The fault loop: each operation that writes a file (PRX.CFG writing, export, import, list
// creation, a list's comment, adding, editing and deleting a contact, the memo file's
// creation, memo saving and deleting, the PRINT menu's jobs to a file, to a print command and
// to the sheet printer's PDF, printing a memo to a file) runs again and again with one host
// call failing, the first, then the second, and so on until a run meets no failure. Three
// passes: the disk's calls (a file's open, read, write, fsync or rename, the keyed store's
// writes and syncs) failing once, from then on, and from then on as a full disk; the
// program's heap blocks failing once and from then on; and every kind of call counted
// together, once and for good, with a full disk.
// Whatever fails, the program never crashes or trips a sanitizer, shows a failed file,
// printer or store call in its own way (an error box or the printer question), never reports
// as done what is not, and keeps every file that was there whole: byte for byte, or for a list
// or memo file, passing the store's integrity check and holding what it held. A window or menu
// the heap cannot give does not open, and nothing else happens.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "labels/print_menu.h"
#include "lists/deletion.h"
#include "lists/file_select.h"
#include "lists/list_builder.h"
#include "lists/record_form.h"
#include "memo/memo_print.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/host/calendar.h"
#include "platform/host/host_faults.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "platform/machine/printer.h"
#include "settings/config.h"
#include "support/loop_runs.h"
#include "support/program_fixture.h"
#include "support/snapshot_host.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "tui/keys.h"

namespace {

// One fault: the n-th host call the failure plan counts (platform/host/host_faults.h) fails once
// with an I/O error, from then on with an I/O error, or from then on as a full disk.
struct FaultKind {
    bool for_good;
    int error;
    const char* name;
};

constexpr FaultKind kFaultKinds[] = {
    {false, EIO, "once (I/O error)"},
    {true, EIO, "from then on (I/O error)"},
    {true, ENOSPC, "from then on (disk full)"},
};

struct Fault {
    unsigned calls = 0;  // the kinds of host call counted (machine::HostCall bits)
    int64_t at = 0;      // the counted call that fails first
    FaultKind kind{};
};

// The host calls of files and the keyed store: every call that reaches a disk. A fault at
// call INT64_MAX fails none and counts them all: the clean run.
constexpr unsigned kDiskCalls = machine::kCallAll & ~machine::kCallAlloc;

void arm_fault(const Fault& fault) {
    machine::HostFault plan;
    plan.kinds = fault.calls;
    plan.nth = fault.at;
    plan.for_good = fault.kind.for_good;
    plan.error = fault.kind.error;
    machine::host_fault_set(plan);
}

// The plan is cleared; what it counted stays readable until the next plan.
struct FaultOutcome {
    int64_t calls = 0;
    int64_t failures = 0;
};
FaultOutcome disarm_fault() {
    const FaultOutcome outcome{machine::host_fault_count(), machine::host_fault_failures()};
    machine::host_fault_clear();
    return outcome;
}

std::string fault_name(const Fault& f) {
    return "call " + std::to_string(f.at) + " fails " + f.kind.name;
}

using Names = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

constexpr uint32_t kMemoClock = 1709649000;  // Tue Mar 05 14:30:00 2024 UTC
constexpr const char* kRetryQuestion = "The printer is not ready. Retry ? ";

// What one run of an operation left, read before the program closed its files.
struct RunRecord {
    Fault fault;
    bool returned = false;     // the operation returned (false: it waited for more keys)
    FaultOutcome outcome;      // calls counted and failed
    unsigned failed = 0;       // the kinds of the calls failed
    Names boxes;               // the texts of the error boxes waited on
    bool asked = false;        // the printer question was waited on
    Files after;               // the directory's files (keyed files' side files aside)
    int record_count = 0;      // RECORDS
    bool loaded = false;       // a list is loaded (not raw mode)
    int memo_count = 0;        // the memo list's count
    std::string memo_line0;    // the memo buffer's first line
    std::string working_last;  // the Last name of the record on show
    int result = -1;           // what the operation returned, where it returns something

    bool shown() const { return !boxes.empty() || asked; }
    // A call of the disk (not a heap block) failed.
    bool disk_failed() const { return (failed & ~machine::kCallAlloc) != 0; }
};

class FaultLoop;

// A list or memo file: checked through its records and the store's integrity check, not by
// its bytes.
bool keyed_file(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (name.substr(dot) == ".PRX" || name.substr(dot) == ".NTE");
}

// One operation of the loop.
struct Operation {
    const char* name;
    // Once, before the loop: the files the operation finds (the program is running).
    std::function<void(FaultLoop&)> prepare;
    // Before each run, the program fresh and the files put back: its state and its keys.
    std::function<void(FaultLoop&)> start;
    // The operation itself, run under the fault.
    std::function<int()> body;
    // The files the operation may write or make; every other file stays byte for byte.
    std::set<std::string> targets;
    // The checks of one run against the run without faults (`reference`), the files closed.
    std::function<void(FaultLoop&, const RunRecord& run, const RunRecord& reference)> check;
};

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

// What the passes of one operation did, said when its test ends.
struct LoopFigures {
    int runs = 0;
    int64_t failures_injected = 0;
    int failures_shown = 0;
};

class FaultLoop : public ProgramFixture, public ::testing::WithParamInterface<Operation> {
public:
    using MachineFixture::path_of;
    using MachineFixture::read_file;
    using MachineFixture::write_file;

    void SetUp() override {
        ProgramFixture::SetUp();
        machine::machine_set_host(&screens);
        start_program();
    }
    void TearDown() override {
        machine::host_fault_clear();
        machine::printer_shutdown();
        machine::printer_configure("");
        machine::calendar_fix(-1);
        memo_state_reset();
        std::printf("[ fault loop ] %s: %d runs, %lld failures injected, %d shown, 0 crashes\n",
                    GetParam().name, figures.runs,
                    static_cast<long long>(figures.failures_injected), figures.failures_shown);
        ProgramFixture::TearDown();
    }

    // A fresh program on a fresh machine, as a new run of it starts.
    void restart() {
        reset_program_state();
        memo_state_reset();
        machine::machine_reset(adapter_, &screens);
        start_program();
    }

    // The directory's files; the store's side files (journal, log) are the store's own.
    Files files() const {
        Files out;
        for (const std::string& name : directory())
            if (name.find('-') == std::string::npos) out[name] = read_file(name);
        return out;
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
    // The directory holds exactly the files given again.
    void put_back(const Files& kept) const {
        for (const std::string& name : directory())
            if (kept.count(name) == 0) std::remove(path_of(name).c_str());
        for (const auto& [name, bytes] : kept) write_file(name, bytes);
    }

    // The list or memo file passes the store's integrity check (nothing holds it open).
    void expect_whole(const std::string& name) const {
        std::string report;
        EXPECT_TRUE(keyed::keyed_store_check(path_of(name), report)) << name << ": " << report;
    }

    // The files as the operation found them, put back before each run.
    const Files& baseline() const { return baseline_; }

    SnapshotHost screens;
    LoopFigures figures;
    int64_t pass_calls = 0;  // the calls the clean run of the current pass made

protected:
    // The clean run, then the three passes.
    void loop() {
        const Operation& op = GetParam();
        op.prepare(*this);
        reset_program_state();
        memo_state_reset();
        baseline_ = files();
        pass(kDiskCalls, {kFaultKinds[0], kFaultKinds[1], kFaultKinds[2]}, true);
        if (HasFatalFailure()) return;
        // A heap block that cannot be had has no errno: once, and from then on.
        pass(machine::kCallAlloc, {kFaultKinds[0], kFaultKinds[1]}, false);
        if (HasFatalFailure()) return;
        pass(machine::kCallAll, {kFaultKinds[0], kFaultKinds[2]}, true);
    }

private:
    // One clean run counts the pass's calls; then each kind of fault comes at call 1, 2, ...
    // of them (in the light mode at the first, the last and some between), and last past
    // them, until a run meets no failure: the operation completes again once the fault is
    // beyond its calls.
    void pass(unsigned calls, std::initializer_list<FaultKind> kinds, bool must_call) {
        reference_ = run_once({calls, INT64_MAX, kFaultKinds[0]});
        ASSERT_EQ(reference_.outcome.failures, 0);
        ASSERT_FALSE(reference_.shown()) << "the run without faults showed " << joined();
        pass_calls = reference_.outcome.calls;
        if (must_call) {
            ASSERT_GT(pass_calls, 0) << "the operation makes none of the calls";
        }
        if (pass_calls == 0) return;
        for (const FaultKind& kind : kinds) {
            for (const int64_t at : fault_points(pass_calls)) {
                run_once({calls, at, kind});
                if (HasFatalFailure()) return;
            }
            bool completed = false;
            for (int64_t at = pass_calls + 1; at <= pass_calls + kSlack && !completed; ++at) {
                completed = run_once({calls, at, kind}).outcome.failures == 0;
                if (HasFatalFailure()) return;
            }
            EXPECT_TRUE(completed) << "no run completed with the fault past call " << pass_calls;
        }
    }

    // One run under the fault, checked.
    RunRecord run_once(const Fault& fault) {
        const Operation& op = GetParam();
        SCOPED_TRACE(std::string(op.name) + ": " + fault_name(fault));
        put_back(baseline_);
        screens = SnapshotHost{};  // no key left over from the run before
        restart();
        op.start(*this);
        // Escapes answer what follows the operation's keys (a box, a question, a form).
        for (int i = 0; i < 12; ++i) screens.escape();
        RunRecord run;
        run.fault = fault;
        arm_fault(fault);
        run.returned = MachineFixture::run([&] {
            run.result = op.body();
            machine::printer_idle();  // what is still held goes out as the program waits
        });
        run.failed = machine::host_fault_failed_kinds();
        run.outcome = disarm_fault();
        run.boxes = boxes_shown();
        for (const std::string& screen : screens.screens)
            run.asked = run.asked || SnapshotHost::shows(screen, kRetryQuestion);
        run.after = files();
        run.record_count = app().record_count;
        run.loaded = app().raw_mode == 0;
        run.memo_count = memo_state().count;
        run.memo_line0 = memo_line(memo_state().buffer, 0);
        run.working_last = field_string(app().working_record, kLast);
        machine::printer_configure("");
        memo_file_release();
        memo_state_reset();
        reset_program_state();

        ++figures.runs;
        figures.failures_injected += run.outcome.failures;
        if (run.outcome.failures > 0 && run.shown()) ++figures.failures_shown;
        EXPECT_TRUE(run.returned) << "the run waited for more keys";
        expect_files_kept(op, run);
        // A file, printer or store call that failed, with the work not done, is shown; the
        // checks of the operation say what done is.
        if (fault.at != INT64_MAX) op.check(*this, run, reference_);
        else op.check(*this, run, run);
        last_boxes_ = run.boxes;
        return run;
    }

    // Every file that was there and is not the operation's is there as it was, and nothing
    // else is left behind.
    void expect_files_kept(const Operation& op, const RunRecord& run) const {
        for (const auto& [name, bytes] : baseline_) {
            if (op.targets.count(name) != 0 || keyed_file(name)) continue;
            const auto it = run.after.find(name);
            EXPECT_TRUE(it != run.after.end() && it->second == bytes)
                << name << " was not kept whole";
        }
        for (const auto& [name, bytes] : run.after)
            EXPECT_TRUE(baseline_.count(name) != 0 || op.targets.count(name) != 0)
                << name << " left behind";
    }

    // The texts of the error boxes the program waited on: a box titled " ERROR " in its top
    // border, wherever it stands (the memo screen has its own).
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
    std::string joined() const {
        std::string out;
        for (const std::string& t : last_boxes_) out += "[" + t + "] ";
        return out;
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
    Files baseline_;
    RunRecord reference_;
    Names last_boxes_;
};

TEST_P(FaultLoop, EveryFailureShownNothingLost) { loop(); }

std::string joined(const Names& texts) {
    std::string out;
    for (const std::string& t : texts) out += "[" + t + "] ";
    return out;
}

bool any_of(const Names& shown, std::initializer_list<const char*> texts) {
    for (const std::string& s : shown)
        for (const char* t : texts)
            if (s == t) return true;
    return false;
}

// The Last names of a list's contacts, sorted; the header record left out.
Names contacts_of(const char* list) {
    Names lasts = list_last_names(list, kIndexLastName);
    std::sort(lasts.begin(), lasts.end());
    return lasts;
}

// The body of an operation that returns nothing.
std::function<int()> done_by(void (*operation)()) {
    return [operation] {
        operation();
        return 0;
    };
}

// The list is whole and RECORDS says what it holds; its contacts' Last names, sorted.
Names counted_contacts(const FaultLoop& t, const RunRecord& run) {
    t.expect_whole("CLIENTS.PRX");
    const Names held = contacts_of("CLIENTS");
    EXPECT_EQ(static_cast<size_t>(run.record_count), held.size()) << "RECORDS is not what is held";
    return held;
}

// A list of numbered contacts: "<prefix>100000", "<prefix>100001", ...
Names numbered(const char* prefix, int count) {
    Names names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(100000 + i));
    return names;
}

void make_numbered_list(const char* name, const Names& lasts) {
    make_list(name, "Customers", {});
    std::vector<Contact> contacts;
    for (const std::string& last : lasts)
        contacts.push_back(indexed(last.c_str(), "Pat", "Acme", "66212"));
    add_contacts(name, contacts);
}

// The memos of CLIENTS.NTE as "subject: first line", sorted.
Names memos() {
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
        std::string text = field_string(r.data(), kMemoSubject) + ": " +
                           std::string(memo_line(r.data(), 0)).substr(0, 20);
        text.erase(text.find_last_not_of(' ') + 1);
        out.push_back(text);
    }
    record_call(kOpClose, block, nullptr, length, key, 0);
    std::sort(out.begin(), out.end());
    return out;
}

void load_clients(int count) {
    load_list("CLIENTS", count);
    redraw_main_screen();
}

// PRX.CFG is written beside the old one and takes its place only when all of it is on the
// disk: a failed write shows message 56 and leaves the old file as it was, byte for byte.
Operation configuration_writing() {
    return {"ConfigurationWriting",
            [](FaultLoop&) {},
            [](FaultLoop& t) {
                label_format().labels_across = label_format().labels_across == 1 ? 2 : 1;
                t.screens.type("xxxx");
            },
            done_by(config_write),
            {"PRX.CFG"},
            [](FaultLoop& t, const RunRecord& run, const RunRecord& reference) {
                const std::string& now = run.after.at("PRX.CFG");
                if (run.boxes.empty()) {
                    // Only the directory's flush, the last call, may fail after the new file
                    // took the old one's place: the file is whole either way.
                    if (run.outcome.failures > 0) {
                        EXPECT_EQ(run.fault.at, t.pass_calls) << "a failure not shown";
                    }
                    EXPECT_EQ(now, reference.after.at("PRX.CFG"));
                    EXPECT_NE(now, t.baseline().at("PRX.CFG")) << "the settings not written";
                } else {
                    EXPECT_EQ(run.boxes, Names{"Couldn't open configuation file."});
                    EXPECT_EQ(now, t.baseline().at("PRX.CFG"));
                }
            }};
}

// Export reads the loaded list and writes OUT.SDF over an earlier export: a failed open,
// write or commit shows its status, and the earlier export is there as it was, never a part
// of the new one; the list is as it was.
Operation exporting() {
    static const Names kLasts = numbered("C", 600);  // 130 KB of SDF: several writes
    static std::vector<std::vector<uint8_t>> old_records;
    return {"Export",
            [](FaultLoop& t) {
                make_numbered_list("CLIENTS", kLasts);
                old_records = list_records("CLIENTS", 0);
                t.write_file("OUT.SDF", "An earlier export\r\n");
            },
            [](FaultLoop& t) {
                load_clients(600);
                t.screens.type("seOUT\ry\rxxxx");  // Yes to "Overwrite existing file ? "
            },
            done_by(export_menu),
            {"OUT.SDF"},
            [](FaultLoop& t, const RunRecord& run, const RunRecord& reference) {
                t.expect_whole("CLIENTS.PRX");
                EXPECT_EQ(list_records("CLIENTS", 0), old_records);
                ASSERT_EQ(run.after.count("OUT.SDF"), 1u);
                const std::string& now = run.after.at("OUT.SDF");
                const bool whole = now == reference.after.at("OUT.SDF");
                const bool kept = now == t.baseline().at("OUT.SDF");
                EXPECT_TRUE(whole || kept) << "a part export: " << now.size() << " bytes";
                if (whole) return;
                if (run.disk_failed()) {
                    EXPECT_TRUE(any_of(run.boxes, {"DISK FULL", "I/O ERROR  OUT.SDF",
                                                   "Couldn't open export file"}))
                        << "a failure not shown: " << joined(run.boxes);
                    return;
                }
                // Without memory for a menu the export never begins.
                EXPECT_TRUE(run.outcome.failures > 0 && !run.disk_failed())
                    << "a failure not shown: " << joined(run.boxes);
            }};
}

// Import adds the lines of IN.DEL to the loaded list in transactions of 10,000: after a
// failure the list is whole, holds every contact it held and the file's first lines only,
// once each; RECORDS says what the list holds; and a run that shows no failure stored every
// line.
Operation importing() {
    static const Names kLines =
        numbered("I", 10500);  // a whole transaction of 10,000 and a last one
    static const Names kOld = {"Adams", "Baker"};
    return {"Import",
            [](FaultLoop& t) {
                make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
                std::string file;
                for (const std::string& last : kLines) file += "Acme," + last + ",Pat\r\n";
                t.write_file("IN.DEL", file);
            },
            [](FaultLoop& t) {
                load_clients(2);
                for (int& f : label_format().field_flags) f = 0;
                label_format().field_flags[kLabelCompany] = 1;
                // Escape at the first box ends the import; the rest answer what follows it.
                t.screens.type("din\r");
            },
            done_by(import_menu),
            {},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                const Names held = counted_contacts(t, run);
                EXPECT_TRUE(std::includes(held.begin(), held.end(), kOld.begin(), kOld.end()))
                    << "an old contact lost";
                Names imported;
                std::set_difference(held.begin(), held.end(), kOld.begin(), kOld.end(),
                                    std::back_inserter(imported));
                // The import ends at the first failure: what it stored is the file's first
                // lines, never a line after one that was lost, never one twice.
                EXPECT_TRUE(imported.size() <= kLines.size() &&
                            std::equal(imported.begin(), imported.end(), kLines.begin()))
                    << "the lines stored are not the file's first " << imported.size();
                if (!run.shown()) {
                    // Without memory for the menu the import never begins.
                    EXPECT_TRUE(imported.size() == kLines.size() ||
                                (!run.disk_failed() && imported.empty()))
                        << "lines lost with no failure shown: " << imported.size() << " stored";
                }
            }};
}

// A new list from the FILES window: the file, its header record with the comment, the first
// contact. A list left behind is whole and starts with its header; the loaded list's count is
// what it holds; no list is left that is not loaded; a failure that leaves the work undone is
// shown.
Operation list_creation() {
    return {"ListCreation",
            [](FaultLoop&) { make_list("OTHER", "Others", {{"Zed"}}); },
            [](FaultLoop& t) {
                // Escape leaves the list of files for the name of a new one; the name, the
                // comment, one contact ended with F7, then Escape out of the next blank one.
                t.screens.escape().type("NEWLIST").enter().type("Customers").enter();
                t.screens.type("Adams").extended(key::kScanF7);
            },
            done_by(files_list),
            {"NEWLIST.PRX"},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                t.expect_whole("OTHER.PRX");
                EXPECT_EQ(contacts_of("OTHER"), Names{"Zed"});
                const bool present = run.after.count("NEWLIST.PRX") != 0;
                bool done = false;
                if (present) {
                    t.expect_whole("NEWLIST.PRX");
                    const auto records = list_records("NEWLIST", 0);
                    ASSERT_FALSE(records.empty()) << "a list without its header record";
                    EXPECT_TRUE(is_header_record(records[0].data()));
                    // A comment whose update failed (shown) leaves the header's comment empty.
                    const std::string comment = field_string(records[0].data(), kNotes);
                    EXPECT_TRUE(comment == "Customers" || (comment.empty() && run.shown()))
                        << comment;
                    if (run.loaded) {
                        EXPECT_EQ(static_cast<size_t>(run.record_count), records.size() - 1);
                    }
                    done = run.loaded && contacts_of("NEWLIST") == Names{"Adams"};
                } else {
                    EXPECT_FALSE(run.loaded) << "no list, yet one is loaded";
                }
                if (!run.loaded) {
                    EXPECT_FALSE(present) << "a list left that is not loaded";
                }
                if (!run.shown()) {
                    // Without memory for the window the creation never begins.
                    EXPECT_TRUE(done || (!run.disk_failed() && !present))
                        << "the list not made, with no failure shown";
                }
            }};
}

// Change Comments: the header record's comment updated in place. After any failure the list
// is whole with its contacts, the comment is the new one or the old one, and an old one left
// by a failure was shown.
Operation changing_the_comment() {
    return {"ChangeComments",
            [](FaultLoop&) {
                make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
            },
            [](FaultLoop& t) {
                load_clients(2);
                t.screens.extended(key::kScanCtrlEnd).type("Suppliers").enter();
            },
            done_by(change_comment),
            {},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                t.expect_whole("CLIENTS.PRX");
                EXPECT_EQ(contacts_of("CLIENTS"), (Names{"Adams", "Baker"}));
                const auto records = list_records("CLIENTS", 0);
                ASSERT_FALSE(records.empty());
                ASSERT_TRUE(is_header_record(records[0].data()));
                const std::string comment = field_string(records[0].data(), kNotes);
                EXPECT_TRUE(comment == "Suppliers" || comment == "Customers") << comment;
                if (comment != "Suppliers") {
                    EXPECT_TRUE(run.shown()) << "the old comment kept with no failure shown";
                }
            }};
}

// Adding a contact through the form (ended with F7): after any failure the list is whole,
// holds its old contacts and the new one only when it was reported added, RECORDS is what it
// holds, and a contact not added was shown failing.
Operation adding_a_contact() {
    return {"AddingAContact",
            [](FaultLoop&) {
                make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}});
            },
            [](FaultLoop& t) {
                load_clients(2);
                // One contact: a box after a failure takes the key that comes next, so a
                // second contact's keys would go to the first one's form.
                t.screens.type("Smith").enter().type("John").extended(key::kScanF7);
            },
            done_by(add_records),
            {},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                const Names held = counted_contacts(t, run);
                const Names all = {"Adams", "Baker", "Smith"};
                EXPECT_TRUE(std::includes(all.begin(), all.end(), held.begin(), held.end()))
                    << testing::PrintToString(held);
                EXPECT_TRUE(held.size() >= 2 && held[0] == "Adams" && held[1] == "Baker")
                    << "an old contact lost";
                if (!run.shown()) {
                    EXPECT_EQ(held, all) << "a contact not added, with no failure shown";
                }
            }};
}

// Editing the current contact (its Last name changed, F7): the list holds the changed record
// or, with the failure shown, the old one; RECORDS stays; and the record on show is one the
// list holds, never the typed text of a change that was not stored.
Operation editing_a_contact() {
    return {"EditingAContact",
            [](FaultLoop&) {
                make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}, {"Clark"}});
            },
            [](FaultLoop& t) {
                load_clients(3);  // Adams current
                t.screens.extended(key::kScanCtrlEnd).type("Young").extended(key::kScanF7);
            },
            done_by(edit_record),
            {},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                t.expect_whole("CLIENTS.PRX");
                const Names held = contacts_of("CLIENTS");
                const Names changed = {"Baker", "Clark", "Young"};
                const Names old = {"Adams", "Baker", "Clark"};
                EXPECT_TRUE(held == changed || held == old) << testing::PrintToString(held);
                EXPECT_EQ(run.record_count, 3);
                EXPECT_TRUE(std::find(held.begin(), held.end(), run.working_last) != held.end())
                    << "the record on show, " << run.working_last << ", is not in the list";
                if (held == old) {
                    EXPECT_TRUE(run.shown() || !run.disk_failed())
                        << "the change not stored, with no failure shown";
                }
            }};
}

// Deleting the current contact after "Delete this record ? " Y: the contact is gone and
// RECORDS one less, or it is there and the failure was shown; the other contacts stay.
Operation deleting_a_contact() {
    return {"DeletingAContact",
            [](FaultLoop&) {
                make_list("CLIENTS", "Customers", {{"Adams"}, {"Baker"}, {"Clark"}});
            },
            [](FaultLoop& t) {
                load_clients(3);  // Adams current
                t.screens.type("y");
            },
            [] { return delete_record(); },
            {},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                const Names held = counted_contacts(t, run);
                EXPECT_TRUE(held == (Names{"Baker", "Clark"}) ||
                            held == (Names{"Adams", "Baker", "Clark"}))
                    << held.size() << " held";
                if (held.size() == 3) {
                    EXPECT_TRUE(run.shown()) << "the contact kept with no failure shown";
                }
            }};
}

// CLIENTS with Adams and Baker, and memos to Adams with these subjects and first lines,
// stored through the program's own save.
void clients_with_memos(std::initializer_list<std::pair<const char*, const char*>> memos) {
    machine::calendar_fix(kMemoClock);
    make_list("CLIENTS", "Customers", {{"Adams", "Ann"}, {"Baker", "Bob"}});
    load_list("CLIENTS", 2);
    memo_state_reset();
    memo_file_open();
    ASSERT_EQ(memo_list_build(), 1);
    MemoState& m = memo_state();
    for (const auto& [subject, line] : memos) {
        std::memset(m.buffer, 0, sizeof m.buffer);
        field_set(m.buffer, kMemoTo, "Adams");
        field_set(m.buffer, kMemoSubject, subject);
        std::snprintf(memo_line(m.buffer, 0), kMemoLineSize, "%s", line);
        m.new_memo = 1;
        m.selected = nullptr;
        ASSERT_EQ(memo_write(), 1);
    }
    memo_file_close();
}

// The memos of Adams opened as the memo screen opens them: `count` of them.
void visit_memos(int count) {
    load_list("CLIENTS", 2);
    memo_file_open();
    ASSERT_EQ(memo_list_build(), 1);
    ASSERT_EQ(memo_state().count, count);
}

// Saving a memo, a new one or a change to one stored: a refused save is shown, leaves the
// memo file whole with the memo stored before and nothing else, and keeps the typed text; a
// save reported done is in the file, and the memo list shows it (or says "Not Enough Memory").
Operation memo_saving(const char* name, bool new_memo, Names after) {
    return {name,
            [](FaultLoop&) {
                clients_with_memos({{"Kept", "the old text"}});
            },
            [new_memo](FaultLoop&) {
                visit_memos(1);
                MemoState& m = memo_state();
                if (new_memo) {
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
            },
            [] { return memo_write(); },
            {},
            [after](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                t.expect_whole("CLIENTS.NTE");
                t.expect_whole("CLIENTS.PRX");
                EXPECT_EQ(contacts_of("CLIENTS"), (Names{"Adams", "Baker"}));
                EXPECT_EQ(run.memo_line0, "the new text") << "the typed text lost";
                if (run.result == 1) {
                    EXPECT_EQ(memos(), after);
                    // A stored memo without memory for its entry says "Not Enough Memory";
                    // the list shows it again when next built.
                    if (run.boxes.empty()) {
                        EXPECT_EQ(static_cast<size_t>(run.memo_count), after.size());
                    } else {
                        EXPECT_FALSE(run.disk_failed()) << joined(run.boxes);
                        EXPECT_LE(static_cast<size_t>(run.memo_count), after.size());
                    }
                } else {
                    EXPECT_EQ(run.result, 0);
                    EXPECT_FALSE(run.boxes.empty()) << "a refused save not shown";
                    EXPECT_EQ(memos(), Names{"Kept: the old text"});
                    EXPECT_EQ(run.memo_count, 1);
                }
            }};
}

// Deleting a memo from the memo list: the memo is gone from the file and the list, or, with
// the failure shown, both still hold it; the other memo stays.
Operation memo_deleting() {
    return {"MemoDeleting",
            [](FaultLoop&) {
                clients_with_memos({{"Kept", ""}, {"Gone", ""}});
            },
            [](FaultLoop& t) {
                visit_memos(2);
                t.screens.type("xxxx");
            },
            [] {
                MemoEntry* entry = memo_state().head;
                while (entry != nullptr && std::string(entry->subject) != "Gone")
                    entry = entry->next;
                return memo_delete(entry);
            },
            {},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                t.expect_whole("CLIENTS.NTE");
                const Names held = memos();
                if (run.result == 1) {
                    EXPECT_EQ(held, Names{"Kept:"}) << "a delete reported done left the memo";
                    EXPECT_EQ(run.memo_count, 1);
                } else {
                    EXPECT_EQ(run.result, 0);
                    EXPECT_EQ(held, (Names{"Gone:", "Kept:"}));
                    EXPECT_EQ(run.memo_count, 2);
                    EXPECT_FALSE(run.boxes.empty()) << "a refused delete not shown";
                }
            }};
}

// The memo file made on the first visit to a contact's memos: a failure is shown, and what
// is left is either a whole memo file, empty and open for the memos to come, or none, so the
// next visit makes it again.
Operation memo_file_creation() {
    return {"MemoFileCreation",
            [](FaultLoop&) {
                make_list("CLIENTS", "Customers", {{"Adams", "Ann"}, {"Baker", "Bob"}});
            },
            [](FaultLoop&) { load_list("CLIENTS", 2); },
            [] {
                memo_file_open();
                return memo_list_build();
            },
            {"CLIENTS.NTE"},
            [](FaultLoop& t, const RunRecord& run, const RunRecord&) {
                t.expect_whole("CLIENTS.PRX");
                EXPECT_EQ(contacts_of("CLIENTS"), (Names{"Adams", "Baker"}));
                const bool present = run.after.count("CLIENTS.NTE") != 0;
                if (present) {
                    t.expect_whole("CLIENTS.NTE");
                    // The next visit opens it and saves into it.
                    load_list("CLIENTS", 2);
                    memo_state_reset();
                    memo_file_open();
                    EXPECT_EQ(memo_list_build(), 1);
                    MemoState& m = memo_state();
                    field_set(m.buffer, kMemoTo, "Adams");
                    field_set(m.buffer, kMemoSubject, "Later");
                    m.new_memo = 1;
                    EXPECT_EQ(memo_write(), 1) << "a memo file that takes no memo";
                    memo_file_release();
                    memo_state_reset();
                    reset_program_state();
                    EXPECT_EQ(memos(), Names{"Later:"});
                }
                if (!run.shown()) {
                    EXPECT_TRUE(present || !run.disk_failed()) << "no memo file, nothing shown";
                }
            }};
}

// A job of the PRINT menu printed to a file: the bytes are appended to what the file held. A
// failed open or write stands as a printer that is not ready, asked about before the next
// label and at the end of the job; Escape there ends the job. The file's old bytes stay as
// they were, the list stays whole, and a job that asked nothing put every byte in the file.
// `keys` choose the job in the PRINT menu; `contacts` numbered contacts make the list.
Operation printing(const char* name, int contacts, const char* keys) {
    static const std::string kOldBytes = "An earlier printout\r\n\f";
    return {name,
            [contacts](FaultLoop& t) {
                make_numbered_list("CLIENTS", numbered("P", contacts));
                t.write_file("LABELS.PRN", kOldBytes);
            },
            [contacts, keys](FaultLoop& t) {
                machine::printer_configure(t.path_of("LABELS.PRN"));
                load_clients(contacts);
                t.screens.type(keys);
            },
            done_by(print_menu),
            {"LABELS.PRN"},
            [contacts](FaultLoop& t, const RunRecord& run, const RunRecord& reference) {
                t.expect_whole("CLIENTS.PRX");
                EXPECT_EQ(contacts_of("CLIENTS").size(), static_cast<size_t>(contacts));
                const std::string& printed = run.after.at("LABELS.PRN");
                ASSERT_EQ(printed.substr(0, kOldBytes.size()), kOldBytes) << "the old printout";
                const std::string& whole = reference.after.at("LABELS.PRN");
                EXPECT_GT(whole.size(), kOldBytes.size() + 20);
                // A job that sends a byte before it first asks about the printer (copies of a
                // record send a carriage return first) loses that byte when the file fails to
                // open just then and opens at the question, as on a printer switched off for
                // that moment.
                const std::string without_first_byte =
                    kOldBytes + whole.substr(std::min(whole.size(), kOldBytes.size() + 1));
                if (!run.shown()) {
                    // Without memory for the menu nothing is printed.
                    EXPECT_TRUE(printed == whole || (!run.disk_failed() && printed == kOldBytes) ||
                                (!run.fault.kind.for_good && printed == without_first_byte))
                        << "a job that asked nothing is not whole: " << printed.size() << " of "
                        << whole.size() << " bytes";
                }
            }};
}

// Labels printed through a print command: the same job piped to "cat > PIPED.PRN". A write
// the pipe refuses loses the job and stands as a printer that is not ready, asked about; a job
// that asked nothing reached the command whole.
Operation printing_to_a_command() {
    return {"PrintingToACommand",
            [](FaultLoop&) { make_numbered_list("CLIENTS", numbered("P", 300)); },
            [](FaultLoop& t) {
                machine::printer_configure("|cat > '" + t.path_of("PIPED.PRN") + "'");
                load_clients(300);
                t.screens.type("en");
            },
            done_by(print_menu),
            {"PIPED.PRN"},
            [](FaultLoop& t, const RunRecord& run, const RunRecord& reference) {
                t.expect_whole("CLIENTS.PRX");
                ASSERT_EQ(reference.after.count("PIPED.PRN"), 1u);
                const std::string& whole = reference.after.at("PIPED.PRN");
                EXPECT_GT(whole.size(), 300u * 20);
                if (!run.shown()) {
                    const auto printed = run.after.find("PIPED.PRN");
                    const bool nothing = printed == run.after.end() || printed->second.empty();
                    EXPECT_TRUE((printed != run.after.end() && printed->second == whole) ||
                                (!run.disk_failed() && nothing))
                        << "a job that asked nothing did not reach the command whole";
                }
            }};
}

// Labels on the sheet printer to a PDF file: the PDF is written beside the file and takes its
// place only when all of it is on the disk, so the file is the old one or a whole new PDF,
// never a part of one, and nothing is left beside it; a job that asked nothing wrote the new
// one.
Operation printing_to_a_sheet_pdf() {
    static const std::string kOldPdf = "%PDF-1.5 an earlier job\n%%EOF\n";
    return {"PrintingToASheetPdf",
            [](FaultLoop& t) {
                make_numbered_list("CLIENTS", numbered("P", 40));
                t.write_file("LABELS.PDF", kOldPdf);
            },
            [](FaultLoop& t) {
                machine::printer_configure("pdf:" + t.path_of("LABELS.PDF"));
                load_clients(40);
                t.screens.type("en\r");
            },
            done_by(print_menu),
            {"LABELS.PDF"},
            [](FaultLoop& t, const RunRecord& run, const RunRecord& reference) {
                t.expect_whole("CLIENTS.PRX");
                const std::string& pdf = run.after.at("LABELS.PDF");
                const std::string& whole = reference.after.at("LABELS.PDF");
                ASSERT_NE(whole, kOldPdf);
                const bool complete = pdf.rfind("%PDF-", 0) == 0 && pdf.size() > 1000 &&
                                      pdf.compare(pdf.size() - 6, 6, "%%EOF\n") == 0;
                EXPECT_TRUE(pdf == kOldPdf || complete) << "a part of a PDF: " << pdf.size();
                if (!run.shown()) {
                    EXPECT_TRUE(complete || !run.disk_failed())
                        << "a job that asked nothing did not write its PDF";
                }
            }};
}

// A memo printed to a file: every printout that asks nothing put the whole memo after the
// file's old bytes; a failure, down to the last bytes of the form feed, is asked about.
Operation printing_a_memo() {
    return {"MemoPrintingToAFile",
            [](FaultLoop& t) {
                machine::calendar_fix(kMemoClock);
                t.write_file("MEMO.PRN", "An earlier memo\r\n\f");
            },
            [](FaultLoop& t) {
                machine::printer_configure(t.path_of("MEMO.PRN"));
                MemoState& m = memo_state();
                field_set(m.buffer, kMemoTo, "Adams");
                field_set(m.buffer, kMemoSubject, "Order");
                for (int line = 0; line < kMemoLineCount; ++line)
                    std::snprintf(memo_line(m.buffer, line), kMemoLineSize, "Line %d of the memo",
                                  line);
            },
            done_by(memo_print),
            {"MEMO.PRN"},
            [](FaultLoop&, const RunRecord& run, const RunRecord& reference) {
                const std::string old_bytes = "An earlier memo\r\n\f";
                const std::string& printed = run.after.at("MEMO.PRN");
                ASSERT_EQ(printed.substr(0, old_bytes.size()), old_bytes) << "the old printout";
                const std::string& whole = reference.after.at("MEMO.PRN");
                EXPECT_NE(whole.find("Line 49 of the memo"), std::string::npos);
                if (!run.shown()) {
                    EXPECT_TRUE(printed == whole)
                        << "a printout that asked nothing is not whole: " << printed.size()
                        << " of " << whole.size();
                }
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FaultLoop,
    ::testing::Values(
        configuration_writing(), exporting(), importing(), list_creation(), changing_the_comment(),
        adding_a_contact(), editing_a_contact(), deleting_a_contact(),
        memo_saving("MemoSavingANewMemo", true, {"Kept: the old text", "Typed: the new text"}),
        memo_saving("MemoSavingAChange", false, {"Kept: the new text"}), memo_deleting(),
        memo_file_creation(), printing("PrintingToAFile", 300, "en"),
        printing("PrintingCopiesOfARecord", 1, "r4\r"),
        printing("PrintingByCompany", 40, "cAcme\r"), printing("PrintingTheTestPattern", 1, "t"),
        printing_to_a_sheet_pdf(), printing_to_a_command(), printing_a_memo()),
    [](const ::testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

}  // namespace
