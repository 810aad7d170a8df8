// DOS file names on the host: drive C: is the program's directory, and only plain 8.3 names in
// its root exist. Lookup is case-insensitive; a new file is created in upper case. Anything that
// is not a plain DOS name (a "/", "..", a control character, a name or extension too long) is
// refused like a name DOS would refuse, so typed input can never reach outside the directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
// Another program has the file open (as DOS says with file sharing loaded).
constexpr int kErrorSharingViolation = 32;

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
// A name that stands for a directory (or anything but a plain file) gives 5 (access denied).
int resolve(const char* name, std::string& host_path, bool& exists);

// The rest of a DOS name in the root of C: once the drive and root prefix ("C:", "\", "C:\")
// and the trailing blanks are removed. False when it names another drive.
bool strip_root(const char* name, std::string& rest);

// True for a character DOS allows in a file name: letters, digits and ! # $ % & ' ( ) - @ ^ _
// ` { } ~. Blanks, control characters, the separators and wildcards are not; nor are codes
// from 80h on, which have no single host spelling.
bool name_char(unsigned char c);

// The 11-byte directory form of a DOS name or pattern: the name blank-padded to 8, the
// extension to 3, upper case; "*" fills the rest of its part with "?". False when the text is
// not a name (or, with `wildcards`, a pattern) of at most 8.3 characters.
bool directory_form(const std::string& name, bool wildcards, char form[11]);

// One entry of C:\ that DOS can see: a host file or directory whose own name is a plain 8.3
// name ("A.PRX-wal" is not one).
struct DirectoryEntry {
    std::string name;       // the DOS name in upper case, "CLIENTS.PRX"
    std::string host_path;  // the host file it stands for
    bool directory = false;
    bool read_only = false;  // no write permission for the owner
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since 1970
};

// The entries of C:\, sorted by DOS name. Of host names that differ only in case, the one
// resolve() picks is listed.
std::vector<DirectoryEntry> list_directory();

// resolve() and list_directory() on another host directory than home(): a store of keyed
// files keeps its files in the directory it was made for.
int resolve_in(const std::string& directory, const char* name, std::string& host_path,
               bool& exists);
std::vector<DirectoryEntry> list_directory_in(const std::string& directory);

// True when the DOS name (upper or lower case) matches the 11-byte directory form of a
// pattern ("?" matches any character, blanks included).
bool matches_form(const char pattern[11], const std::string& name);

}  // namespace dos
