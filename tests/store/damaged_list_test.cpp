// Damaged list files: copies of a list with flipped bytes, overwritten runs and truncations are
// opened from the FILES window, loaded, browsed, searched, edited and removed from, each in a
// process of its own with the keys a user might press. Whatever the damage, the program shows
// a status in its error box or carries on: it never crashes, never trips a sanitizer and never
// hangs. A copy that fails is kept in the test's temporary directory to be tried again.
// 50 copies; PENROSTER_LOOPS=full runs 1,000 (PENROSTER_LOOP_SEED picks another set).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "core/mailing_list.h"
#include "shell/main_menu.h"
#include "store/list_builder.h"
#include "support/loop_runs.h"
#include "support/program_fixture.h"
#include "tui/keys.h"

namespace {

constexpr int kHangSeconds = 20;
constexpr int kEndedInRawMode = 3;  // the list was refused or dropped: a status was shown

class DamagedList : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        start_program();
    }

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

    // The keys of one visit: load the list, dismiss what comes, walk, search under every
    // index, edit, remove, quit.
    void script_visit() {
        host.type("F").enter().enter().escape();
        for (int i = 0; i < 40; ++i) host.extended(key::kScanDown);
        host.extended(key::kScanPgDn).extended(key::kScanEnd).extended(key::kScanPgUp);
        for (int i = 0; i < 10; ++i) host.extended(key::kScanUp);
        host.extended(key::kScanHome).enter().escape();
        const char* searches[] = {"L", "C", "Z", "K"};
        for (const char* index : searches)
            host.type("S").type(index).type("N").enter().enter().escape().extended(key::kScanDown);
        host.extended(key::kScanHome)
            .type("E")
            .extended(key::kScanCtrlEnd)
            .type("Edited")
            .extended(key::kScanF7);
        host.enter().escape();
        host.extended(key::kScanUp).type("R").type("y").enter().escape();
        host.extended(key::kScanDown).escape().type("y");
    }

    int refused_ = 0;  // visits that ended with the list refused or dropped

    // Runs one visit of `bytes` as CLIENTS.PRX in a child process: "" when it ended well,
    // else what happened to it.
    std::string visit(const std::string& bytes) {
        std::remove(path_of("CLIENTS.PRX-wal").c_str());
        std::remove(path_of("CLIENTS.PRX-shm").c_str());
        write_file("CLIENTS.PRX", bytes);
        const pid_t child = fork();
        if (child < 0) return "no fork";
        if (child == 0) {
            alarm(kHangSeconds);
            script_visit();
            run([] { main_menu_loop(); });
            _exit(app().raw_mode == 0 ? 0 : kEndedInRawMode);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) return "lost the child";
        if (WIFSIGNALED(status))
            return WTERMSIG(status) == SIGALRM
                       ? "hung"
                       : "killed by signal " + std::to_string(WTERMSIG(status));
        if (WEXITSTATUS(status) == kEndedInRawMode) {
            ++refused_;
            return "";
        }
        if (WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
        return "";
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

TEST_F(DamagedList, NeverCrashesOrHangs) {
    const std::string pristine = pristine_list();
    ASSERT_GT(pristine.size(), 8192u);
    // The undamaged list goes the whole way: one contact edited, one removed.
    EXPECT_EQ(visit(pristine), "");
    ASSERT_EQ(refused_, 0);
    const std::vector<std::string> names = list_last_names("CLIENTS", kIndexLastName);
    EXPECT_EQ(names.size(), 299u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Edited"), names.end());

    const uint32_t seed = loop_seed();
    const int copies = loop_runs(50, 1000);
    std::mt19937 random(seed);
    int failed = 0;
    for (int copy = 0; copy < copies; ++copy) {
        const std::string bytes = damage(pristine, random);
        const std::string outcome = visit(bytes);
        if (outcome.empty()) continue;
        ++failed;
        const std::string kept =
            ::testing::TempDir() + "damaged-" + std::to_string(seed) + "-" + std::to_string(copy);
        if (FILE* f = std::fopen(kept.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        ADD_FAILURE() << "copy " << copy << " (seed " << seed << "): " << outcome << "; kept as "
                      << kept;
    }
    std::printf(
        "damaged lists: %d copies, seed %u: %d ended with the list loaded, %d with it "
        "refused or dropped, %d failed\n",
        copies, seed, copies - refused_ - failed, refused_, failed);
}

}  // namespace
