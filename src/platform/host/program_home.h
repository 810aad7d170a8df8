// The program's own directory on the host, which the platform hands the program as its DOS
// path: PENROSTER_HOME when set; else the executable's directory when argv[0] holds a "/" and
// that directory is neither named bin (/usr/bin, /usr/local/bin, ~/.local/bin, /opt/NAME/bin)
// nor one the user cannot write; else $XDG_DATA_HOME/penroster (default
// ~/.local/share/penroster), created on first use.
#pragma once
#include <string>

namespace machine {
// Returns the directory (created when missing, unless `create` is false), or "" with a
// message in `error`.
std::string program_home(const char* argv0, std::string& error, bool create = true);
// True when a file can be made in `directory`; false with the host's reason ("Read-only file
// system", "Permission denied") in `reason`.
bool directory_writable(const std::string& directory, std::string& reason);
// The program's DOS path as argv[0] carries it: the program file in the root of drive C:.
constexpr const char* kDosProgramPath = "C:\\PENROSTR.EXE";
}  // namespace machine
