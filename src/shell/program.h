// The program's entry point on the emulated PC: start-up, the main menu loop, the exit.
#pragma once

// argv[0] is the program's DOS path (for example "C:\PENROSTR.EXE"). Returns 0.
int program_main(int argc, char** argv);

// The pieces of start-up and exit, in their order, for tests that start from a fresh state.
void program_start(const char* dos_program_path);
void program_stop();

constexpr const char* kProgramVersion = "1.21";
