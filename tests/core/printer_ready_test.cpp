// The printer-ready check: a ready printer asks nothing; a printer that is not ready is asked
// about on the prompt row until it is ready or the user gives up.
#include "core/printer_ready.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/program_state.h"
#include "platform/machine/printer.h"
#include "support/machine_fixture.h"
#include "support/switching_host.h"
#include "tui/video.h"

namespace {

constexpr const char* kQuestion = "The printer is not ready. Retry ? ";

class PrinterReadyTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        machine::machine_reset(adapter_, &keys);
        program_state_reset();
        video_refresh();
        keys.directory = dir_ + "/spool";
        // Off line until the spool directory exists.
        machine::printer_configure(keys.directory + "/LPT1.PRN");
    }
    void TearDown() override {
        machine::printer_shutdown();
        MachineFixture::TearDown();
    }
    // How many of the kept screens show the question.
    int questions_asked() const {
        int n = 0;
        for (const std::string& s : keys.screens) n += SnapshotHost::shows(s, kQuestion) ? 1 : 0;
        return n;
    }
    SwitchingHost keys;
};

TEST_F(PrinterReadyTest, ReadyPrinterAsksNothing) {
    mkdir(keys.directory.c_str(), 0700);
    int ready = 0;
    ASSERT_TRUE(run([&] { ready = printer_ready(); }));
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(keys.screens.empty());
}

TEST_F(PrinterReadyTest, AnythingButYesGivesUp) {
    for (const char* answer : {"N", "n", "x", ""}) {
        keys.screens.clear();
        keys.type(answer).enter();
        int ready = -1;
        ASSERT_TRUE(run([&] { ready = printer_ready(); })) << answer;
        EXPECT_EQ(ready, 0) << answer;
        EXPECT_GE(questions_asked(), 1) << answer;
        EXPECT_EQ(text_at(22, 10, 40), std::string(40, ' ')) << answer;  // the question goes
    }
}

TEST_F(PrinterReadyTest, YesAsksAgainUntilThePrinterIsOn) {
    // Two retries while it is still off; switched on while the third answer is typed.
    keys.type("y").enter().type("Y").enter().type("y").enter();
    keys.on_at = 5;
    int ready = 0;
    ASSERT_TRUE(run([&] { ready = printer_ready(); }));
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(keys.script_empty());
}

}  // namespace
