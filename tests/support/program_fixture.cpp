#include "support/program_fixture.h"

#include "settings/colours.h"
#include "settings/config.h"
#include "settings/help.h"
#include "settings/label_format.h"
#include "settings/printer_options.h"
#include "shell/app_state.h"
#include "shell/program.h"
#include "store/browse.h"
#include "store/record_manager.h"
#include "tui/field_input.h"
#include "tui/heap.h"
#include "tui/menu.h"
#include "tui/video.h"
#include "tui/window.h"

void reset_program_state() {
    // Close whatever a previous test left open in the record manager.
    AppState& a = app();
    uint16_t length = kRecordLength;
    record_call(kOpStop, a.list_position_block, a.working_record, length, a.key_buffer, 0);
    app_reset();
    colours_reset();
    label_format_reset();
    printer_options_reset();
    window_stack_reset();
    heap_release_all();
    video_state_reset();
    heap_fail_after(0);
    field_commands() = FieldCommands{};
    menu_hooks() = MenuHooks{};
}

void ProgramFixture::SetUp() {
    MachineFixture::SetUp();
    reset_program_state();
    video_refresh();
    help_install();
    browse_install();
}

void ProgramFixture::TearDown() {
    reset_program_state();
    MachineFixture::TearDown();
}

void ProgramFixture::start_program() {
    config_defaults();
    config_write();
    program_start("C:\\PENROSTR.EXE");
}
