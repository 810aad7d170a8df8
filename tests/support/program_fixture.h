// A fresh program on a fresh machine: every program-wide structure back to its start value,
// the video state read, every upward hook installed as start-up installs them
// (program_hooks_install), the configuration file written with the built-in settings so
// start-up reads it. Tests script keys on `host` and run pieces of the program with run().
#pragma once
#include "support/machine_fixture.h"

class ProgramFixture : public MachineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the whole start-up as the program does (the main screen drawn, raw mode).
    void start_program();
};

// A program started as a user starts it, on a fresh machine: ProgramFixture with the start-up
// run (the main screen drawn, no list loaded), the fixture most screen tests stand on.
class StartedProgram : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        start_program();
    }
};

// Puts every program-wide structure back to its start value.
void reset_program_state();
