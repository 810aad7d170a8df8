// Damaged list and memo files: copies of a list with flipped bytes, overwritten runs and
// truncations are opened from the FILES window, loaded, browsed, searched, exported in every
// format, printed whole to a file, edited and removed from; copies of a memo file damaged the
// same way, beside a sound list, are opened in the memo editor, their old memos paged, one
// reopened and printed, a new one saved. Each visit runs in a process of its own with the keys
// a user might press. Whatever the damage, the program shows a status in its error box or
// carries on: it never crashes, never trips a sanitizer and never hangs. A copy that fails is
// kept in the test's temporary directory to be tried again.
// 50 copies of each; PENROSTER_LOOPS=full runs 1,000 (PENROSTER_LOOP_SEED picks another set).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "lists/list_builder.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/printer.h"
#include "shell/main_menu.h"
#include "shell/program_hooks.h"
#include "support/child_run.h"
#include "support/loop_runs.h"
#include "support/program_fixture.h"
#include "transfer/transfer_formats.h"
#include "tui/keys.h"
#include "tui/video.h"

namespace {

constexpr int kHangSeconds = 20;
constexpr int kEndedInRawMode = 3;  // the list was refused or dropped: a status was shown
// What a visit writes: the exports of every format and the printouts.
constexpr const char* kVisitOutputs[] = {"OUT.SDF", "OUT.MLR", "OUT.DEL", "OUT.ASC", "PRINTED.PRN"};
constexpr int kMemosToFirst = 40;  // the first contact's memos: three pages of the memo list

class DamagedList : public StartedProgram {
protected:
    // A list of a few hundred contacts, so that its indexes span many pages.
    std::string pristine_list() {
        make_list("CLIENTS", "Damaged copies", {});
        std::vector<Contact> contacts;
        std::vector<std::string> texts;
        texts.reserve(1200);
        for (int i = 0; i < 300; ++i) {
            char last[16], company[32], zip[12], key[8];
            std::snprintf(last, sizeof last, "Name%03d", (i * 37) % 300);
            std::snprintf(company, sizeof company, "Company %02d", i % 40);
            std::snprintf(zip, sizeof zip, "%05d-", 10000 + (i * 97) % 90000);
            std::snprintf(key, sizeof key, "K%02d", i % 17);
            texts.push_back(last);
            texts.push_back(company);
            texts.push_back(zip);
            texts.push_back(key);
        }
        for (int i = 0; i < 300; ++i) {
            Contact c;
            c.last = texts[static_cast<size_t>(4 * i)].c_str();
            c.first = "Pat";
            c.company = (i % 5 == 0) ? "" : texts[static_cast<size_t>(4 * i + 1)].c_str();
            c.zip = texts[static_cast<size_t>(4 * i + 2)].c_str();
            c.key = (i % 3 == 0) ? "" : texts[static_cast<size_t>(4 * i + 3)].c_str();
            contacts.push_back(c);
        }
        add_contacts("CLIENTS", contacts);
        return read_file("CLIENTS.PRX");
    }

    // A memo file beside the list: the first contact (Name000, the one on show when the list
    // is loaded) has kMemosToFirst memos of several lines, fifty others two each.
    std::string pristine_memos() {
        load_list("CLIENTS", 300);
        memo_file_open();
        std::vector<uint8_t> memo(kMemoRecordLength);
        auto put = [&](const char* to, int number) {
            std::fill(memo.begin(), memo.end(), 0);
            field_set(memo.data(), kMemoTo, to);
            const std::string subject = "Subject " + std::to_string(number);
            field_set(memo.data(), kMemoSubject, subject.c_str());
            memo_set_time(memo.data(), 1709649000u + static_cast<uint32_t>(number));
            for (int line = 0; line < 1 + number % 12; ++line)
                std::snprintf(memo_line(memo.data(), line), kMemoLineSize,
                              "Line %d of memo %d to %s", line + 1, number, to);
            uint8_t key[64] = {};
            uint16_t length = kMemoRecordLength;
            ASSERT_EQ(
                record_call(kOpInsert, memo_state().position_block, memo.data(), length, key, 0),
                0);
        };
        for (int i = 0; i < kMemosToFirst; ++i) put("Name000", i);
        for (int i = 1; i <= 50; ++i) {
            char to[16];
            std::snprintf(to, sizeof to, "Name%03d", i);
            put(to, 100 + i);
            put(to, 200 + i);
        }
        memo_file_close();
        fresh_program();
        return read_file("CLIENTS.NTE");
    }

    // The program as the fixture starts it, with nothing loaded: the visits begin there.
    void fresh_program() {
        memo_state_reset();
        reset_program_state();
        video_refresh();
        program_hooks_install();
        start_program();
    }

    // The keys of one visit: load the list, dismiss what comes, walk, search under every
    // index, export in every format, print the whole list, edit, remove, quit.
    void script_visit() {
        host.type("F").enter().enter().escape();
        for (int i = 0; i < 40; ++i) host.extended(key::kScanDown);
        host.extended(key::kScanPgDn).extended(key::kScanEnd).extended(key::kScanPgUp);
        for (int i = 0; i < 10; ++i) host.extended(key::kScanUp);
        host.extended(key::kScanHome).enter().escape();
        const char* searches[] = {"L", "C", "Z", "K"};
        for (const char* index : searches)
            host.type("S").type(index).type("N").enter().enter().escape().extended(key::kScanDown);
        // Utilities, Export: SDF (the entire list), MailMerge, Delimited, Ascii, each to OUT,
        // in the order of the Key index the last search left.
        host.type("UEse").type("OUT").enter();
        for (const char* format : {"m", "d", "a"}) host.type("UE").type(format).type("OUT").enter();
        // Print, Entire Database, not from the current record: to the printer's file.
        host.type("Pen");
        host.extended(key::kScanHome)
            .type("E")
            .extended(key::kScanCtrlEnd)
            .type("Edited")
            .extended(key::kScanF7);
        host.enter().escape();
        host.extended(key::kScanUp).type("R").type("y").enter().escape();
        host.extended(key::kScanDown).escape().type("y");
    }

    // The keys of a visit to the memos: load the list, open the memo editor on the first
    // contact, page the old memos and reopen one, print it, page again and reopen another,
    // save a new memo, quit the editor and the program.
    void script_memo_visit() {
        host.type("F").enter().enter().escape();
        host.type("M");
        host.extended(key::kScanF5).extended(key::kScanPgDn).extended(key::kScanDown).enter();
        host.extended(key::kScanF4);
        host.extended(key::kScanF5).extended(key::kScanPgDn).extended(key::kScanPgDn);
        host.extended(key::kScanPgUp).extended(key::kScanDown).extended(key::kScanDown).enter();
        host.extended(key::kScanF3).type("y");
        host.type("After the damage").enter().type("A new memo").extended(key::kScanF2).type("y");
        host.extended(key::kScanF10).type("y");
        host.escape().type("y");
    }

    int refused_ = 0;  // visits that ended with the list refused or dropped

    enum class Script { List, Memos };

    // Runs one visit in a child process, with `list` as CLIENTS.PRX and, unless empty, `memos`
    // as CLIENTS.NTE, and the keys of the script: "" when it ended well, else what happened.
    std::string visit(const std::string& list, const std::string& memos = "",
                      Script script = Script::List) {
        for (const char* name : {"CLIENTS.PRX", "CLIENTS.NTE"}) {
            std::remove(path_of(std::string(name) + "-wal").c_str());
            std::remove(path_of(std::string(name) + "-shm").c_str());
            std::remove(path_of(name).c_str());
        }
        for (const char* name : kVisitOutputs) std::remove(path_of(name).c_str());
        write_file("CLIENTS.PRX", list);
        if (!memos.empty()) write_file("CLIENTS.NTE", memos);
        ChildRun child(
            [&] {
                machine::printer_configure(path_of("PRINTED.PRN"));
                if (script == Script::Memos) script_memo_visit();
                else script_visit();
                run([] { main_menu_loop(); });
                machine::printer_shutdown();
                return app().raw_mode == 0 ? 0 : kEndedInRawMode;
            },
            kHangSeconds);
        const std::string end = child.wait();
        if (child.exit_status() == kEndedInRawMode) {
            ++refused_;
            return "";
        }
        return end;
    }
};

// One damaged copy: some bytes flipped, a run overwritten, the file cut short, or both.
std::string damage(const std::string& pristine, std::mt19937& random) {
    std::string bytes = pristine;
    auto below = [&](size_t n) { return static_cast<size_t>(random() % (n == 0 ? 1 : n)); };
    const int kind = static_cast<int>(random() % 5);
    if (kind == 0 || kind == 4) {
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[below(bytes.size())] ^= static_cast<char>(1u << (random() % 8));
    }
    if (kind == 1) {  // the database header and the first page, where the schema lives
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[below(std::min<size_t>(bytes.size(), 4096))] ^= static_cast<char>(random());
    }
    if (kind == 2) {
        const size_t start = below(bytes.size());
        const size_t length = std::min(bytes.size() - start, 512 + below(3584));
        for (size_t i = 0; i < length; ++i) bytes[start + i] = static_cast<char>(random());
    }
    if (kind == 3 || kind == 4) bytes.resize(below(bytes.size()));
    return bytes;
}

// The lines of a file (each ended by CR LF).
size_t lines_of(const std::string& bytes) {
    size_t n = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++n;
    return n;
}

// Visits damaged copies of `pristine` (`visit_copy` runs one); each copy that fails is kept
// in the test's temporary directory as `what`-SEED-COPY. The number that failed.
int visit_damaged_copies(const std::string& pristine, const char* what,
                         const std::function<std::string(const std::string&)>& visit_copy) {
    const uint32_t seed = loop_seed();
    const int copies = loop_runs(50, 1000);
    std::mt19937 random(seed);
    int failed = 0;
    for (int copy = 0; copy < copies; ++copy) {
        const std::string bytes = damage(pristine, random);
        const std::string outcome = visit_copy(bytes);
        if (outcome.empty()) continue;
        ++failed;
        const std::string kept =
            ::testing::TempDir() + what + "-" + std::to_string(seed) + "-" + std::to_string(copy);
        if (FILE* f = std::fopen(kept.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        ADD_FAILURE() << what << " copy " << copy << " (seed " << seed << "): " << outcome
                      << "; kept as " << kept;
    }
    return failed;
}

TEST_F(DamagedList, NeverCrashesOrHangs) {
    const std::string pristine = pristine_list();
    ASSERT_GT(pristine.size(), 8192u);
    // The undamaged list goes the whole way: exported in every format and printed whole, then
    // one contact edited, one removed.
    EXPECT_EQ(visit(pristine), "");
    ASSERT_EQ(refused_, 0);
    // The 200 contacts with a Key, in the Key index's order.
    EXPECT_EQ(read_file("OUT.SDF").size(), 200u * (kSdfLineLength + 2));
    EXPECT_EQ(lines_of(read_file("OUT.MLR")), 200u);
    EXPECT_EQ(lines_of(read_file("OUT.DEL")), 200u);
    EXPECT_GE(lines_of(read_file("OUT.ASC")), 200u);
    const std::string printed = read_file("PRINTED.PRN");
    size_t labels = 0;
    for (size_t at = printed.find("Name"); at != std::string::npos;
         at = printed.find("Name", at + 1))
        ++labels;
    EXPECT_EQ(labels, 200u);
    EXPECT_NE(printed.find("Name037"), std::string::npos);  // Key K01
    EXPECT_EQ(printed.find("Name000"), std::string::npos);  // no Key
    const std::vector<std::string> names = list_last_names("CLIENTS", kIndexLastName);
    EXPECT_EQ(names.size(), 299u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Edited"), names.end());

    const int failed = visit_damaged_copies(
        pristine, "damaged-list", [this](const std::string& bytes) { return visit(bytes); });
    const int copies = loop_runs(50, 1000);
    std::printf(
        "damaged lists: %d copies, seed %u: %d ended with the list loaded, %d with it "
        "refused or dropped, %d failed (crashed, hung or tripped a sanitizer)\n",
        copies, loop_seed(), copies - refused_ - failed, refused_, failed);
}

TEST_F(DamagedList, DamagedMemoFilesNeverCrashOrHang) {
    const std::string list = pristine_list();
    const std::string memos = pristine_memos();
    ASSERT_GT(memos.size(), 8192u);
    // The undamaged memo file goes the whole way: two old memos reopened, one printed, one
    // new memo saved.
    EXPECT_EQ(visit(list, memos, Script::Memos), "");
    ASSERT_EQ(refused_, 0);
    EXPECT_NE(read_file("PRINTED.PRN").find(" to Name000"), std::string::npos);
    {
        load_list("CLIENTS", 300);
        memo_file_open();
        memo_list_build();
        EXPECT_EQ(memo_state().count, kMemosToFirst + 1);
        ASSERT_NE(memo_state().head, nullptr);
        EXPECT_STREQ(memo_state().head->subject, "After the damage");
        memo_file_close();
        fresh_program();
    }

    int opening = 0;  // copies whose memo file still opens after the visit
    const int failed = visit_damaged_copies(memos, "damaged-memos", [&](const std::string& bytes) {
        const std::string outcome = visit(list, bytes, Script::Memos);
        uint8_t block[kPositionBlockSize] = {};
        uint8_t key[64] = "CLIENTS.NTE ";
        uint16_t length = 0;
        if (record_call(kOpOpen, block, nullptr, length, key, -2) == kStatusOk) {
            ++opening;
            record_call(kOpClose, block, nullptr, length, key, 0);
        }
        return outcome;
    });
    const int copies = loop_runs(50, 1000);
    std::printf(
        "damaged memo files: %d copies, seed %u: %d opening after the visit, %d refused by "
        "the store, %d failed (crashed, hung or tripped a sanitizer)\n",
        copies, loop_seed(), opening, copies - opening, failed);
}

}  // namespace
