// The program's entry point on the emulated PC: start-up, the main menu loop, the exit.
#pragma once

// argv[0] is the program's DOS path (for example "C:\PENROSTR.EXE"). Returns 0.
int program_main(int argc, char** argv);

// The pieces of start-up and exit, in their order, for tests that start from a fresh state.
void program_start(const char* dos_program_path);
void program_stop();

// Says once, at the next start-up, that the program's directory cannot be written: the host
// directory and the host's reason, in the error box. The lists there can still be read.
void program_notice_unwritable_directory(const char* directory, const char* reason);

// The project's version (CMakeLists.txt), as the title line and --version show it.
constexpr const char* kProgramVersion = PENROSTER_VERSION;
