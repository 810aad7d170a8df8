// DOS file names on the host: drive C: is the program's directory, and only plain 8.3 names in
// its root exist. Lookup is case-insensitive; a new file is created in upper case. Anything that
// is not a plain DOS name (a "/", "..", a control character, a name or extension too long) is
// refused like a name DOS would refuse, so typed input can never reach outside the directory.
#pragma once
#include <string>

namespace dos {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;

// The host directory that stands for C:\ (created by the caller). Must be set before any
// other call.
void set_home(const std::string& host_directory);
const std::string& home();

// True for a plain DOS name: 1-8 name characters, optionally "." and 1-3 extension characters,
// optionally preceded by "C:", "\" or "C:\"; no blanks, control characters or DOS-reserved
// characters. Trailing blanks (the record manager's name terminator) are not part of the name.
bool valid_name(const char* name);

// Resolves a DOS name to the host path inside home(). An existing file is found whatever its
// case; a file that does not exist gets its upper-case name. Returns 0, or a DOS error code
// (3 for a name that is not a plain DOS name). `exists` tells whether a file was found.
int resolve(const char* name, std::string& host_path, bool& exists);

}  // namespace dos
