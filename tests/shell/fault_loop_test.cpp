// The fault loop: each operation that writes a file runs again and again with one host call
// failing, the first, then the second, and so on until the operation makes fewer calls than
// the one chosen and completes; the failure comes once, from then on, and as a full disk.
// Every run must end with the failure shown in the error box (never a success reported when
// something failed) and every file that was there before kept whole.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "platform/record_manager.h"
#include "platform/sqlite_store.h"
#include "settings/config.h"
#include "store/list_builder.h"
#include "support/host_faults.h"
#include "support/loop_runs.h"
#include "support/program_fixture.h"
#include "support/snapshot_host.h"
#include "transfer/export_file.h"

namespace {

// What the loops did, said when the test ends.
struct LoopFigures {
    int runs = 0;
    int failures_injected = 0;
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
        disarm_fault();
        std::printf("[ fault loop ] %s: %d runs, %d failures injected, %d shown, 0 crashes\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), figures.runs,
                    figures.failures_injected, figures.failures_shown);
        ProgramFixture::TearDown();
    }

    // A fresh program on a fresh machine, as a new run of it starts.
    void restart() {
        reset_program_state();
        machine::machine_reset(adapter_, &screens);
        start_program();
    }

    // The texts of the error boxes the program waited on since the screens were cleared.
    std::vector<std::string> boxes_shown() const {
        std::vector<std::string> texts;
        for (const std::string& screen : screens.screens) {
            if (SnapshotHost::text(screen, 10, 37, 7) != " ERROR ") continue;
            std::string text = SnapshotHost::text(screen, 11, 16, 50);
            const size_t first = text.find_first_not_of(' ');
            const size_t last = text.find_last_not_of(' ');
            text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
            if (texts.empty() || texts.back() != text) texts.push_back(text);
        }
        return texts;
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

    // Runs `attempt` under each kind of fault at call 1, 2, ... until a run completes with
    // nothing failed. `attempt` runs the operation and checks its run; it returns true when
    // the run met no failure.
    void loop(FaultPlace place, const std::function<bool(const Fault&)>& attempt) {
        struct Kind {
            bool for_good;
            bool disk_full;
        };
        const Kind kinds[] = {{false, false}, {true, false}, {true, true}};
        for (const Kind& kind : kinds) {
            // A store fails from the n-th write on only.
            if (place == FaultPlace::Store && !kind.for_good) continue;
            bool completed = false;
            for (int at = 1; at <= kCallLimit && !completed; ++at) {
                const Fault fault{place, at, kind.for_good, kind.disk_full};
                SCOPED_TRACE(fault_name(fault));
                screens.screens.clear();
                ++figures.runs;
                completed = attempt(fault);
                if (::testing::Test::HasFatalFailure()) return;
                figures.failures_injected += host_faults::record.failed;
            }
            EXPECT_TRUE(completed) << "no run completed within " << kCallLimit << " calls";
        }
    }

    static constexpr int kCallLimit = 2000;
    SnapshotHost screens;
    LoopFigures figures;
};

bool any_of(const std::vector<std::string>& shown, std::initializer_list<const char*> texts) {
    for (const std::string& s : shown)
        for (const char* t : texts)
            if (s == t) return true;
    return false;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += "[" + t + "] ";
    return out;
}

// PRX.CFG is written beside the old one and takes its place only when all of it is on the
// disk: a failed write shows message 56 and leaves the old file as it was, byte for byte.
TEST_F(FaultLoop, ConfigurationWriting) {
    const std::string old_file = read_file("PRX.CFG");
    const std::set<std::string> old_directory = directory();
    label_format().labels_across = label_format().labels_across == 1 ? 2 : 1;
    config_write();
    const std::string new_file = read_file("PRX.CFG");
    ASSERT_NE(new_file, old_file);

    loop(FaultPlace::HostFiles, [&](const Fault& fault) {
        write_file("PRX.CFG", old_file);
        screens.type("xxxx");
        arm_fault(fault);
        const bool returned = run([] { config_write(); });
        disarm_fault();
        EXPECT_TRUE(returned);
        const std::vector<std::string> shown = boxes_shown();
        EXPECT_EQ(directory(), old_directory) << "a file left behind";
        if (host_faults::record.failed == 0) {
            EXPECT_TRUE(shown.empty()) << joined(shown);
            EXPECT_EQ(read_file("PRX.CFG"), new_file);
            return true;
        }
        if (shown.empty()) {
            // Only the directory's flush may fail after the new file took the old one's place.
            EXPECT_TRUE(host_faults::record.first_failed_directory_sync)
                << "success shown after a failed " << host_faults::record.first_failed;
            EXPECT_EQ(read_file("PRX.CFG"), new_file);
        } else {
            ++figures.failures_shown;
            EXPECT_EQ(shown, std::vector<std::string>{"Couldn't open configuation file."});
            EXPECT_EQ(read_file("PRX.CFG"), old_file);
        }
        return false;
    });
}

// Export reads the loaded list and writes NAME.SDF: a failed open, write or close shows its
// status, the export does not end as a complete one, and the list is as it was.
TEST_F(FaultLoop, Export) {
    constexpr int kContacts = 600;  // over 130 KB of SDF lines: several writes of the stream
    make_list("CLIENTS", "Customers", {});
    std::vector<Contact> contacts;
    std::vector<std::string> lasts;
    for (int i = 0; i < kContacts; ++i) lasts.push_back("C" + std::to_string(100000 + i));
    for (const std::string& last : lasts) contacts.push_back({last.c_str(), "Pat", "Acme"});
    add_contacts("CLIENTS", contacts);
    const std::vector<std::vector<uint8_t>> old_records = list_records("CLIENTS", 0);
    ASSERT_EQ(old_records.size(), static_cast<size_t>(kContacts + 1));
    const size_t whole_export = static_cast<size_t>(kContacts) * 217u;

    loop(FaultPlace::HostFiles, [&](const Fault& fault) {
        restart();
        load_list("CLIENTS", kContacts);
        redraw_main_screen();
        std::remove(path_of("OUT.SDF").c_str());
        screens.type("seOUT\rxxxx");
        arm_fault(fault);
        const bool returned = run([] { export_menu(); });
        disarm_fault();
        EXPECT_TRUE(returned);
        const std::vector<std::string> shown = boxes_shown();
        reset_program_state();
        std::string report;
        EXPECT_TRUE(keyed::keyed_store_check(path_of("CLIENTS.PRX"), report)) << report;
        EXPECT_EQ(list_records("CLIENTS", 0), old_records);
        if (host_faults::record.failed == 0) {
            EXPECT_TRUE(shown.empty()) << joined(shown);
            EXPECT_EQ(read_file("OUT.SDF").size(), whole_export);
            return true;
        }
        EXPECT_TRUE(any_of(shown, {"DISK FULL", "I/O ERROR", "Couldn't open export file"}))
            << "a failed " << host_faults::record.first_failed << " not shown: " << joined(shown);
        if (!shown.empty()) ++figures.failures_shown;
        EXPECT_LT(read_file("OUT.SDF").size(), whole_export);
        return false;
    });
}

}  // namespace
