/*
 * Wraps the machine fixture with a reset of the program's global state, run both before and after
 * each test so nothing leaks between them. Hooks go in only after that reset.
 */
#include "support/program_fixture.h"

#include "core/colours.h"
#include "core/label_format.h"
#include "core/printer_options.h"
#include "core/program_state.h"
#include "platform/keyed/record_manager.h"
#include "settings/config.h"
#include "shell/program.h"
#include "shell/program_hooks.h"
#include "tui/field_input.h"
#include "tui/heap.h"
#include "tui/menu.h"
#include "tui/video.h"
#include "tui/window.h"

void reset_program_state() {
    // Close whatever a previous test left open in the record manager.
    AppState& a = app();
    uint16_t length = kRecordLength;
    // Must precede program_state_reset, since the call passes buffers that live in the state being
    // reset.
    record_call(kOpStop, a.list_position_block, a.working_record, length, a.key_buffer, 0);
    program_state_reset();
}

void ProgramFixture::SetUp() {
    MachineFixture::SetUp();
    reset_program_state();
    video_refresh();
    program_hooks_install();
}

void ProgramFixture::TearDown() {
    reset_program_state();
    MachineFixture::TearDown();
}

void ProgramFixture::start_program() {
    // The defaults are written to disk first because start-up reads the configuration file.
    config_defaults();
    config_write();
    program_start("C:\\PENROSTR.EXE");
}
