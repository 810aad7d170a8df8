// A run that ends in the middle of a screen (a signal, a hang-up, a script run dry) unwinds
// through the screen's frames: every window and heap block they held is given back, so the
// window stack is empty and the heap holds nothing afterwards.
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "lists/list_builder.h"
#include "shell/main_menu.h"
#include "support/program_fixture.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/window.h"

namespace {

class RunEndsInAScreen : public ProgramFixture {};

TEST_F(RunEndsInAScreen, EveryWindowAndHeapBlockIsGivenBack) {
    struct Case {
        const char* what;
        bool with_list;                    // CLIENTS.PRX in the program directory
        void (*keys)(ScriptedHost& host);  // the keys before the script runs dry
    };
    const Case cases[] = {
        {"the main menu", false, [](ScriptedHost&) {}},
        {"help over the main menu", false, [](ScriptedHost& h) { h.extended(key::kScanF1); }},
        {"the record form with its help", false, [](ScriptedHost& h) { h.type("E"); }},
        {"a field of the record form", false,
         [](ScriptedHost& h) { h.type("E").type("Smith").enter(); }},
        {"the FILES window", true, [](ScriptedHost& h) { h.type("F"); }},
        {"help over the FILES window", true,
         [](ScriptedHost& h) { h.type("F").extended(key::kScanF1); }},
        {"the test label over the main menu", false,
         [](ScriptedHost& h) { h.extended(key::kScanF2); }},
        {"the Design screen", false, [](ScriptedHost& h) { h.type("D"); }},
        {"the ad line of the Design screen", false,
         [](ScriptedHost& h) { h.type("D").extended(key::kScanF9); }},
        {"help over the Design screen", false,
         [](ScriptedHost& h) { h.type("D").extended(key::kScanF1); }},
        {"the number of labels to print", false, [](ScriptedHost& h) { h.type("P"); }},
        {"the memo editor", true, [](ScriptedHost& h) { h.type("F").enter().type("M"); }},
        {"help over the memo editor", true,
         [](ScriptedHost& h) { h.type("F").enter().type("M").extended(key::kScanF1); }},
        {"the memo confirmation box", true,
         [](ScriptedHost& h) { h.type("F").enter().type("M").extended(key::kScanF10); }},
        {"the memo list window", true,
         [](ScriptedHost& h) {
             h.type("F").enter().type("M").type("Note").enter().type("text");
             h.extended(key::kScanF2).type("y").extended(key::kScanF5);
         }},
        {"help over the memo list window", true,
         [](ScriptedHost& h) {
             h.type("F").enter().type("M").type("Note").enter().type("text");
             h.extended(key::kScanF2).type("y").extended(key::kScanF5).extended(key::kScanF1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_program_state();
        start_program();
        if (c.with_list)
            make_list("CLIENTS", "Customers", {indexed("Adams", "Ann", "Acme", "", "A1")});
        const size_t blocks = heap_blocks_in_use();
        c.keys(host);
        EXPECT_FALSE(run([] { main_menu_loop(); }));  // the run ended inside the screen
        EXPECT_EQ(window_top(), nullptr);
        EXPECT_EQ(heap_blocks_in_use(), blocks);
    }
}

}  // namespace
