// Start-up and exit.
//
// Start-up, in this order: remember the start drive and directory; make the program's
// directory current; hide the cursor; the application state in raw mode; the video state;
// the title line in the working record; the configuration (on failure the built-in settings,
// a new file, message 62); the main screen. Exit: stop the record manager, back to the start
// directory, cursor shown, screen cleared to grey on black.
#include "shell/program.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/default_record.h"
#include "core/label_format.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/record_panel.h"
#include "platform/keyed/record_manager.h"
#include "settings/config.h"
#include "shell/main_menu.h"
#include "shell/main_screen.h"
#include "shell/program_hooks.h"
#include "tui/dos_services.h"
#include "tui/screen.h"
#include "tui/strings.h"
#include "tui/video.h"

namespace {

// The current drive and directory as a full path ("C:\\" and the directory).
void remember_start_directory() {
    char path[80] = {};
    if (get_current_directory(0, path, sizeof path) == 0) app().start_directory = path;
}

// The directory of the program file: the characters before the last "\" of its path, with
// the backslash kept when it stands at index 4 or lower (the root of a drive keeps it).
void find_program_directory(const char* program_path) {
    AppState& a = app();
    std::memset(a.program_directory, 0, sizeof a.program_directory);
    const char* last = program_path ? std::strrchr(program_path, '\\') : nullptr;
    if (!last) return;
    int count = static_cast<int>(last - program_path);
    if (count <= 4) ++count;
    if (count > 80) return;
    copy_substring(program_path, a.program_directory, 0, count, sizeof a.program_directory);
}

void enter_program_directory() {
    const char* dir = app().program_directory;
    if (dir[0] == '\0') return;
    select_drive(dir[0] - 64);
    change_directory(dir);
}

void write_title_line() {
    std::snprintf(field_text(app().working_record, kNotes), kNotes.size, "PENROSTER ver %s",
                  kProgramVersion);
}

// What start-up has to tell before anything else: set by the caller of program_main, shown
// once and forgotten.
struct StartNotice {
    std::string directory;
    std::string reason;
};
StartNotice& start_notice() {
    static StartNotice notice;
    return notice;
}

void show_start_notice() {
    // Taken before the box waits for its key: said once, also when the run ends at the box.
    const StartNotice notice = std::move(start_notice());
    start_notice() = StartNotice{};
    if (notice.directory.empty()) return;
    // A path too long for the box keeps its end, where the directory's own name is.
    constexpr size_t kColumns = 50;
    std::string directory = notice.directory;
    if (directory.size() > kColumns) directory = "..." + directory.substr(directory.size() - 47);
    const char* lines[] = {
        "The program's directory cannot be written:",
        directory.c_str(),
        notice.reason.c_str(),
        "Its lists can be read, not changed; set",
        "PENROSTER_HOME to a directory you can write.",
    };
    error_box_lines(lines, 5);
}

void load_configuration() {
    if (config_read() == 1) return;
    config_defaults();
    config_write();
    error_box(62);
}

}  // namespace

void program_start(const char* dos_program_path) {
    remember_start_directory();
    find_program_directory(dos_program_path);
    enter_program_directory();
    cursor_off();

    AppState& a = app();
    a.raw_mode = 1;
    a.record_count = 0;
    a.data_length = kRecordLength;
    label_format().ad_line[0] = '\0';

    video_refresh();
    std::memset(a.working_record, 0, sizeof a.working_record);
    default_record_reset();
    write_title_line();

    program_hooks_install();
    show_start_notice();
    load_configuration();

    draw_main_screen();
    show_lines();
    show_across();
    show_width();
    show_file_name("RAWMODE");
    show_record_panel();
}

void program_notice_unwritable_directory(const char* directory, const char* reason) {
    start_notice() = StartNotice{directory ? directory : "", reason ? reason : ""};
}

void program_stop() {
    AppState& a = app();
    uint16_t length = a.data_length;
    record_call(kOpStop, a.list_position_block, a.working_record, length, a.key_buffer, 0);
    if (!a.start_directory.empty()) {
        select_drive(a.start_directory[0] - 64);
        change_directory(a.start_directory.c_str());
    }
    cursor_on();
    clear_screen();
}

int program_main(int argc, char** argv) {
    program_start(argc > 0 ? argv[0] : nullptr);
    main_menu_loop();
    program_stop();
    return 0;
}
