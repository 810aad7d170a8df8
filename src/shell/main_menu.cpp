// The main menu loop: four items in raw mode, nine with a file loaded; every sub-menu, form
// and screen returns here when it is done.
#include "shell/main_menu.h"

#include "core/colours.h"
#include "core/help_texts.h"
#include "core/messages.h"
#include "core/program_menu.h"
#include "core/program_state.h"
#include "labels/design_screen.h"
#include "labels/print_jobs.h"
#include "labels/print_menu.h"
#include "lists/browse.h"
#include "lists/deletion.h"
#include "lists/file_select.h"
#include "lists/record_form.h"
#include "memo/memo_editor.h"
#include "settings/colour_screen.h"
#include "settings/defaults_screen.h"
#include "shell/main_screen.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"

namespace {

// Position is meaning: program_menu's result is the case label in raw_menu_dispatch, so a moved
// item needs its case moved and a new one also the count 4 in main_menu_loop.
constexpr const char* kRawItems[] = {"Files ", "Edit ", "Print ", "Design "};
// Tied in the same way to main_menu_dispatch and the count 9; index 1 is Add here but Edit in the
// raw menu.
constexpr const char* kMainItems[] = {"Files ",  "Add ",    "Edit ",      "Remove ", "Print ",
                                      "Search ", "Design ", "Utilities ", "Memos "};
constexpr const char* kUtilitiesItems[] = {"Export ", "Import ", "Colors ", "Defaults "};

// Any answer but 1 becomes 0, so only a plain yes can end main_menu_loop.
int ask_quit() { return ask_yes_no("Quit ? ") == 1 ? 1 : 0; }

}  // namespace

int raw_menu_dispatch(int choice) {
    switch (choice) {
        case -1: return ask_quit();
        case 0: files_list(); break;
        case 1: edit_record(); break;
        case 2: print_copies(); break;
        case 3: design_screen(); break;
        default: break;
    }
    return 0;
}

int main_menu_dispatch(int choice) {
    switch (choice) {
        case -1: return ask_quit();
        case 0: files_menu(); break;
        case 1: add_records(); break;
        case 2: edit_record(); break;
        case 3: delete_record(); break;
        case 4: print_menu(); break;
        case 5:
            // main_menu_loop comes here only outside raw mode; the test holds for a direct call of
            // the dispatch.
            if (app().raw_mode == 0) search_menu();
            break;
        case 6: design_screen(); break;
        case 7:
            // A -1 from this sub-menu falls into the default of utilities_dispatch, so leaving it
            // returns to the main menu without the Quit question.
            utilities_dispatch(program_menu(kUtilitiesItems, 4, " UTILITIES ", kHelpUtilities));
            break;
        case 8:
            // The cursor is hidden since start-up; it is shown for the editor and must be hidden
            // again before the menu returns.
            cursor_on();
            memo_editor();
            cursor_off();
            main_screen_redraw();
            break;
        default: break;
    }
    return 0;
}

void utilities_dispatch(int choice) {
    switch (choice) {
        case 0: export_menu(); break;
        case 1: import_menu(); break;
        case 2:
            colour_screen();
            main_screen_redraw();
            break;
        case 3:
            if (app().raw_mode == 0) defaults_screen();
            break;
        default: break;
    }
}

void main_menu_loop() {
    // The main screen's prompts (file names, the search, copies, Quit ?) show MODIFY on F1; each
    // screen started from the menu brings its own keys and help.
    const ScreenKeys main_screen(&kHelpModify);
    for (;;) {
        // Read once a round: a choice may change the mode, and the index must go to the dispatch
        // of the menu that was shown.
        const bool raw = app().raw_mode == 1;
        const int choice = raw ? program_menu(kRawItems, 4, " MAIN MENU ", kHelpOverview)
                               : program_menu(kMainItems, 9, " MAIN MENU ", kHelpOverview);
        if ((raw ? raw_menu_dispatch(choice) : main_menu_dispatch(choice)) == 1) return;
    }
}
