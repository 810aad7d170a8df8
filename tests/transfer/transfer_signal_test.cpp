// A termination signal (SIGTERM, SIGHUP) that comes during an import or an export: the job ends
// at its next batch, the import's committed batches whole in the list, the export's new file
// dropped with the old one kept, and the run then ends as it does on a signal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/label_format.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/machine/machine.h"
#include "support/program_fixture.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "transfer/transfer_records.h"
#include "tui/screen.h"

namespace {

// The scripted front end with a termination signal that comes while the job runs: before the
// job's `looks`-th look for it.
class SignalledHost : public ScriptedHost {
public:
    int looks = 0;
    int signal = SIGTERM;
    bool end_requested() override {
        if (looks > 0 && --looks == 0) request_end(signal);
        return ScriptedHost::end_requested();
    }
};

class TransferSignal : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        machine::machine_reset(adapter_, &signalled);
        reset_program_state();
        start_program();
        load_empty_list("CLIENTS", "Imported", {kLabelCompany});
    }
    void write_contacts(const char* name, int count) {
        std::ofstream out(path_of(name), std::ios::binary);
        char line[64];
        for (int i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "Company,Last%06d,First\r\n", i);
            out << line;
        }
    }
    // Names in the program directory that start with `prefix`.
    int files_starting(const std::string& prefix) const {
        int n = 0;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind(prefix, 0) == 0;
            closedir(d);
        }
        return n;
    }
    SignalledHost signalled;
};

class ImportSignal : public TransferSignal, public ::testing::WithParamInterface<int> {};

TEST_P(ImportSignal, AnImportEndsAtItsNextBatchWithTheBatchesWhole) {
    write_contacts("IN.DEL", 200000);
    signalled.signal = GetParam();
    signalled.looks = 3;  // during the third batch
    signalled.type("din\r");
    signalled.type("x");  // a key that is never read
    EXPECT_TRUE(run([] { import_menu(); }));
    EXPECT_FALSE(run([] {
        int code = 0;
        read_key(code);
    }));  // the run ends at the next wait
    EXPECT_EQ(app().record_count, 30000);
    EXPECT_EQ(list_records("CLIENTS", 0).size(), 30000u + 1u);  // and the header record
}

INSTANTIATE_TEST_SUITE_P(Signals, ImportSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST_F(TransferSignal, AnExportEndsAtItsNextBatchAndKeepsTheOldFile) {
    write_contacts("IN.DEL", 25000);
    signalled.type("din\r");
    ASSERT_TRUE(run([] { import_menu(); }));
    ASSERT_EQ(app().record_count, 25000);
    write_file("OUT.DEL", "the old export\r\n");
    signalled.looks = 1;
    signalled.type("dout\ry\r");
    EXPECT_TRUE(run([] { export_menu(); }));
    signalled.type("x");
    EXPECT_FALSE(run([] {
        int code = 0;
        read_key(code);
    }));
    EXPECT_EQ(read_file("OUT.DEL"), "the old export\r\n");
    EXPECT_EQ(files_starting(".OUT.DEL"), 0);  // no temporary left
}

}  // namespace
