// The fault loop over every kind of host call: list creation, import, memo saving and printing
// to a file run again and again with the n-th host call of any kind failing (a file's open,
// write, fsync or rename, a write or sync of the keyed store, a block of the program's heap),
// n = 1, 2, ... until the operation makes fewer calls than n, once and for good, with a full
// disk. Whatever fails, the program never crashes or trips a sanitizer, shows a failed file,
// printer or store call in its own way (an error box or the printer question), never reports
// as done what is not, and keeps every file that was there whole. A window or menu the heap
// cannot give does not open, and nothing else happens.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "labels/print_menu.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/host_faults.h"
#include "platform/printer.h"
#include "store/file_select.h"
#include "store/list_builder.h"
#include "support/program_fixture.h"
#include "support/snapshot_host.h"
#include "transfer/import_file.h"
#include "tui/keys.h"
#include "tui/video.h"

namespace {

using Files = std::map<std::string, std::string>;

// What one run of an operation left.
struct Round {
    bool returned = false;      // the operation returned (false: it waited for more keys)
    int64_t failures = 0;       // host calls the plan failed
    unsigned failed_kinds = 0;  // their kinds
    bool shown = false;         // a failure was shown: an error box or the printer question
    Files before, after;        // the program directory's files (keyed files' side files aside)
};

struct Operation {
    const char* name;
    std::function<void()> prepare;  // the files and the program state before the operation
    std::function<void(ScriptedHost&)> keys;  // typed for it (more Escapes follow)
    std::function<void()> body;
    // True when the operation's work is done and whole; `reference` is what a run without
    // faults left.
    std::function<bool(const Round& round, const Round& reference)> done;
};

bool side_file(const std::string& name) { return name.find('-') != std::string::npos; }

class EveryCallFaultLoop : public ProgramFixture {
protected:
    void TearDown() override {
        machine::host_fault_clear();
        machine::printer_shutdown();
        machine::printer_configure("");
        memo_state_reset();
        ProgramFixture::TearDown();
    }

    Files files() const {
        Files out;
        if (DIR* d = opendir(dir_.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name[0] != '.' && !side_file(name)) out[name] = read_file(name);
            }
            closedir(d);
        }
        return out;
    }

    void empty_directory() {
        for (const auto& [name, bytes] : files()) std::remove(path_of(name).c_str());
        if (DIR* d = opendir(dir_.c_str())) {
            while (const dirent* e = readdir(d))
                if (e->d_name[0] != '.') std::remove(path_of(e->d_name).c_str());
            closedir(d);
        }
    }

    // A fresh program in an empty directory, the operation prepared, then the operation run
    // under the plan.
    Round run_round(const Operation& op, const machine::HostFault& plan) {
        machine::host_fault_clear();
        machine::printer_shutdown();
        memo_state_reset();
        reset_program_state();
        empty_directory();
        snapshots = SnapshotHost{};
        machine::machine_reset(adapter_, &snapshots);
        video_refresh();
        start_program();
        op.prepare();
        Round round;
        // Close what the preparation opened for the snapshot of the files, then open again.
        machine::printer_idle();
        round.before = files();
        snapshots.screens.clear();
        op.keys(snapshots);
        for (int i = 0; i < 12; ++i) snapshots.escape();
        machine::host_fault_set(plan);
        round.returned = run(op.body);
        round.failures = machine::host_fault_failures();
        round.failed_kinds = machine::host_fault_failed_kinds();
        machine::host_fault_clear();
        machine::printer_idle();
        for (const std::string& screen : snapshots.screens)
            if (SnapshotHost::shows(screen, " ERROR ") ||
                SnapshotHost::shows(screen, "The printer is not ready. Retry ? "))
                round.shown = true;
        round.after = files();
        return round;
    }

    // Runs the operation with the n-th call failing for n = 1, 2, ... (once, then for good)
    // until it runs without a failure.
    void loop(const Operation& op) {
        const Round reference = run_round(op, {});
        ASSERT_TRUE(op.done(reference, reference)) << op.name << ": the run without faults";
        ASSERT_FALSE(reference.shown) << op.name << ": the run without faults showed an error";
        int rounds = 0;
        int64_t injected = 0;
        for (bool for_good : {false, true}) {
            for (int64_t n = 1;; ++n) {
                SCOPED_TRACE(std::string(op.name) + (for_good ? ", for good" : ", once") +
                             ", call " + std::to_string(n));
                const Round round = run_round(op, {machine::kCallAll, n, for_good, ENOSPC});
                ++rounds;
                if (round.failures == 0) {
                    EXPECT_TRUE(op.done(round, reference));
                    break;
                }
                injected += round.failures;
                const bool done = op.done(round, reference);
                // A file, printer or store call that failed is shown; a window or menu the heap
                // could not give does not open, and nothing else happens.
                if (!done && (round.failed_kinds & ~machine::kCallAlloc) != 0) {
                    EXPECT_TRUE(round.shown) << "a failure that was not shown";
                }
                // Every file that was there is whole, unless it is the work done.
                for (const auto& [name, bytes] : round.before) {
                    const auto it = round.after.find(name);
                    const bool kept = it != round.after.end() && it->second == bytes;
                    const bool replaced_by_the_work = done && reference.after.count(name) != 0 &&
                                                      it != round.after.end() &&
                                                      it->second == reference.after.at(name);
                    if (name.size() > 4 && (name.substr(name.size() - 4) == ".PRX" ||
                                            name.substr(name.size() - 4) == ".NTE"))
                        continue;  // keyed files are checked through their records
                    EXPECT_TRUE(kept || replaced_by_the_work) << name << " was not kept whole";
                }
                ASSERT_LT(n, 5000) << "the operation never ran to its end";
            }
        }
        std::printf("[ fault loop ] %s (every call): %d runs, %lld failures injected, 0 crashes\n",
                    op.name, rounds, static_cast<long long>(injected));
    }

    SnapshotHost snapshots;
};

// The contacts of a list (header left out) as their Last names, in Last Name order; empty
// when the list cannot be read.
std::vector<std::string> last_names(const char* name) {
    std::vector<std::string> out;
    for (const auto& r : list_records(name, kIndexLastName))
        if (!is_header_record(r.data())) out.push_back(field_string(r.data(), kLast));
    return out;
}

bool list_has_header(const char* name) {
    const auto records = list_records(name, kIndexKey);
    return !records.empty() && is_header_record(records.front().data());
}

void three_contacts() {
    make_list("CLIENTS", "Customers",
              {{"Adams", "Ann", "Acme"}, {"Baker", "Bo", "Bolt"}, {"Clark", "Cy", "Crane"}});
    load_list("CLIENTS", 3);
    redraw_main_screen();
}

TEST_F(EveryCallFaultLoop, ListCreation) {
    // The name, the comment, one contact ended with F7, then Escape out of the next blank one.
    const auto keys = [](ScriptedHost& host) {
        host.type("NEWLIST").enter().escape().type("Adams").extended(key::kScanF7).escape();
    };
    loop({"list creation", [] {}, keys, [] { files_list(); },
          [this](const Round& round, const Round&) {
              if (!round.after.count("NEWLIST.PRX")) {
                  EXPECT_EQ(app().raw_mode, 1) << "no list, yet one is loaded";
                  return false;
              }
              // Never a list without its header record.
              EXPECT_TRUE(list_has_header("NEWLIST")) << "a list without its header record";
              return list_has_header("NEWLIST") &&
                     last_names("NEWLIST") == std::vector<std::string>{"Adams"};
          }});
}

TEST_F(EveryCallFaultLoop, Import) {
    loop({"import",
          [this] {
              make_list("CLIENTS", "Customers", {});
              load_list("CLIENTS", 0);
              redraw_main_screen();
              write_file("IN.DEL", "Adams,Ann,Acme\r\nBaker,Bo,Bolt\r\nClark,Cy,Crane\r\n");
          },
          [](ScriptedHost& host) { host.type("din\r"); }, [] { import_menu(); },
          [](const Round& round, const Round&) {
              const std::vector<std::string> stored = last_names("CLIENTS");
              // The count shown holds what was stored, never more.
              if (round.returned) {
                  EXPECT_EQ(app().record_count, static_cast<int>(stored.size()));
              }
              return stored.size() == 3;
          }});
}

TEST_F(EveryCallFaultLoop, MemoSaving) {
    static int saved = -1;
    loop({"memo saving",
          [] {
              three_contacts();
              memo_file_open();
              memo_list_build();
              MemoState& m = memo_state();
              std::memset(m.buffer, 0, kMemoRecordLength);
              field_set(m.buffer, kMemoTo, "Adams");
              field_set(m.buffer, kMemoSubject, "Order");
              std::snprintf(memo_line(m.buffer, 0), kMemoLineSize, "%s", "Ten boxes");
              m.new_memo = 1;
              m.selected = nullptr;
              saved = -1;
          },
          [](ScriptedHost&) {}, [] { saved = memo_write(); },
          [](const Round& round, const Round&) {
              // The memo file holds it exactly when the save said so.
              uint8_t block[kPositionBlockSize] = {};
              uint8_t key[64] = {};
              std::memcpy(key, "CLIENTS.NTE ", 13);
              uint16_t length = 0;
              int stored = 0;
              if (record_call(kOpOpen, block, nullptr, length, key, -2) == kStatusOk) {
                  std::vector<uint8_t> r(kMemoRecordLength);
                  length = kMemoRecordLength;
                  int st = record_call(kOpGetFirst, block, r.data(), length, key, 0);
                  while (st == kStatusOk) {
                      ++stored;
                      length = kMemoRecordLength;
                      st = record_call(kOpGetNext, block, r.data(), length, key, 0);
                  }
                  record_call(kOpClose, block, nullptr, length, key, 0);
              }
              if (round.returned) {
                  EXPECT_EQ(stored, saved == 1 ? 1 : 0) << "saved " << saved;
                  // A memo saved while the heap had no room for its entry in the list is
                  // stored, and "Not Enough Memory" said why the list does not show it.
                  if (round.failed_kinds & machine::kCallAlloc) {
                      EXPECT_LE(memo_state().count, stored);
                      if (memo_state().count < stored) {
                          EXPECT_TRUE(round.shown);
                      }
                  } else {
                      EXPECT_EQ(memo_state().count, stored);
                  }
              }
              return stored == 1;
          }});
}

TEST_F(EveryCallFaultLoop, PrintingToAFile) {
    loop({"printing to a file",
          [this] {
              three_contacts();
              machine::printer_configure(path_of("OUT.PRN"));
          },
          [](ScriptedHost& host) { host.type("en"); }, [] { print_menu(); },
          [](const Round& round, const Round& reference) {
              return round.after.count("OUT.PRN") &&
                     round.after.at("OUT.PRN") == reference.after.at("OUT.PRN");
          }});
}

}  // namespace
