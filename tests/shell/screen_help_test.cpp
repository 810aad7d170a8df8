// Each screen brings its own command keys and help: F1 in a field shows the topic of the screen
// the field is in, and a screen that ends, or that a run ends inside, leaves neither its keys nor
// its help behind.
#include <gtest/gtest.h>

#include <string>

#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/machine/machine.h"
#include "shell/main_menu.h"
#include "support/program_fixture.h"
#include "tui/keys.h"
#include "tui/screen_keys.h"

namespace {

class ScreenHelp : public ProgramFixture {
protected:
    void start_with_list() {
        start_program();
        make_list("CLIENTS", "Customers", {{"Smith"}, {"Jones"}});
        load_list("CLIENTS", 2);
        redraw_main_screen();
    }
    void fresh_start() {
        reset_program_state();
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
        start_with_list();
    }
};

TEST_F(ScreenHelp, F1InAFieldShowsTheTopicOfItsScreen) {
    struct Case {
        const char* where;
        void (*keys)(ScriptedHost& host);  // from the main menu to the field
        const char* topic;
    };
    const Case cases[] = {
        {"the record form of Add", [](ScriptedHost& h) { h.type("a"); }, " MODIFY "},
        {"the record form of Edit", [](ScriptedHost& h) { h.type("e"); }, " MODIFY "},
        {"the search prompt", [](ScriptedHost& h) { h.type("s").enter(); }, " MODIFY "},
        {"the ad line of the Design screen",
         [](ScriptedHost& h) { h.type("d").extended(key::kScanF9); }, " MODIFY "},
        {"the memo editor's Subject", [](ScriptedHost& h) { h.type("m"); }, " MEMOS "},
        {"the memo editor's Quit question",
         [](ScriptedHost& h) { h.type("m").extended(key::kScanF10); }, " MEMOS "},
        {"the search prompt after the memo editor",
         [](ScriptedHost& h) { h.type("m").extended(key::kScanF10).type("y").type("s").enter(); },
         " MODIFY "},
        {"the search prompt after the Colours screen",
         [](ScriptedHost& h) { h.type("uc").escape().type("s").enter(); }, " MODIFY "},
        {"the search prompt after the Defaults screen",
         [](ScriptedHost& h) { h.type("ud").escape().type("s").enter(); }, " MODIFY "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fresh_start();
        c.keys(host);
        host.extended(key::kScanF1);
        EXPECT_FALSE(run([] { main_menu_loop(); }));  // dry in the help window
        const std::string top = row_text(0);
        EXPECT_NE(top.find(c.topic), std::string::npos) << top;
    }
}

TEST_F(ScreenHelp, ARunEndingInsideAScreenLeavesNeitherItsKeysNorItsHelp) {
    struct Case {
        const char* where;
        void (*keys)(ScriptedHost& host);  // the keys before the script runs dry
    };
    const Case cases[] = {
        {"a field of the record form", [](ScriptedHost& h) { h.type("e").type("Sm"); }},
        {"the memo editor", [](ScriptedHost& h) { h.type("m").type("Subject"); }},
        {"the memo editor's Quit question",
         [](ScriptedHost& h) { h.type("m").extended(key::kScanF10); }},
        {"the Colours screen", [](ScriptedHost& h) { h.type("uc"); }},
        {"the Defaults screen", [](ScriptedHost& h) { h.type("ud"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fresh_start();
        c.keys(host);
        EXPECT_FALSE(run([] { main_menu_loop(); }));  // the run ended inside the screen
        EXPECT_EQ(screen_help_topic(), nullptr);
        for (int k : {key::kF2, key::kF3, key::kF4, key::kF5, key::kF7, key::kF10, key::kCtrlY})
            EXPECT_EQ(screen_key_command(k), nullptr) << k;

        // The program goes on: in a prompt of the main screen F3 is refused and F1 shows MODIFY.
        host.clear_tones();
        host.type("s").enter().extended(key::kScanF3).extended(key::kScanF1);
        EXPECT_FALSE(run([] { main_menu_loop(); }));
        EXPECT_EQ(host.tones_at(500), 1);
        const std::string top = row_text(0);
        EXPECT_NE(top.find(" MODIFY "), std::string::npos) << top;
    }
}

}  // namespace
