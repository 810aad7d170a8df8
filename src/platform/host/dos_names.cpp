// DOS names on the host directory that stands for C:\.
//
// Invariants:
//  1. The only directory DOS can name is C:\ itself, the home directory; a name never holds a
//     host separator, "." or "..", so a DOS name only ever names an entry of that directory
//     (a link the user put there is followed, as the user meant it to be).
//  2. A host entry is a DOS file only when its own name is a plain 8.3 name in either case;
//     other host files ("CLIENTS.PRX-wal", ".hidden", "Long name.txt") do not exist for DOS.
//  3. Of host names that differ only in case, the upper-case one is the DOS file, else the
//     first in byte order; resolve() and list_directory() agree on it.
#include "platform/host/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace dos {
namespace {

std::string& home_directory() {
    static std::string directory;
    return directory;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = upper(c);
    return out;
}

// The host entries of the home directory whose names are plain 8.3 names, as
// (DOS name -> host name), with the choice of invariant 3 made.
std::map<std::string, std::string> dos_entries(const std::string& home) {
    std::map<std::string, std::string> entries;
    DIR* directory = opendir(home.c_str());
    if (directory == nullptr) return entries;
    while (const dirent* entry = readdir(directory)) {
        const std::string host_name = entry->d_name;
        char form[11];
        if (!directory_form(host_name, false, form)) continue;
        const std::string name = upper_case(host_name);
        auto [it, inserted] = entries.emplace(name, host_name);
        if (!inserted && it->second != name && (host_name == name || host_name < it->second))
            it->second = host_name;
    }
    closedir(directory);
    return entries;
}

}  // namespace

void set_home(const std::string& host_directory) {
    std::string directory = host_directory;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    home_directory() = directory;
}

const std::string& home() { return home_directory(); }

bool name_char(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

bool strip_root(const char* name, std::string& rest) {
    if (name == nullptr) return false;
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t start = 0;
    if (text.size() >= 2 && text[1] == ':') {
        if (upper(text[0]) != 'C') return false;
        start = 2;
    }
    if (start < text.size() && text[start] == '\\') ++start;
    rest = text.substr(start);
    return true;
}

bool directory_form(const std::string& name, bool wildcards, char form[11]) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string::npos && extension.empty() && !wildcards) return false;

    std::memset(form, ' ', 11);
    // Fills one part: a "*" makes the rest of the part "?", and DOS ignores what follows it.
    auto fill = [&](const std::string& part, char* out, size_t width) {
        bool starred = false;
        for (size_t i = 0; i < part.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(part[i]);
            const bool wild = wildcards && (c == '?' || c == '*');
            if (!wild && !name_char(c)) return false;
            if (starred) continue;
            if (c == '*' && wildcards) {
                std::memset(out + i, '?', width - i);
                starred = true;
            } else {
                out[i] = upper(static_cast<char>(c));
            }
        }
        return true;
    };
    return fill(base, form, 8) && fill(extension, form + 8, 3);
}

bool valid_name(const char* name) {
    std::string rest;
    if (!strip_root(name, rest)) return false;
    char form[11];
    return directory_form(rest, false, form);
}

int resolve(const char* name, std::string& host_path, bool& exists) {
    return resolve_in(home_directory(), name, host_path, exists);
}

int resolve_in(const std::string& directory, const char* name, std::string& host_path,
               bool& exists) {
    host_path.clear();
    exists = false;
    std::string rest;
    char form[11];
    if (directory.empty() || !strip_root(name, rest) || !directory_form(rest, false, form))
        return kErrorPathNotFound;

    const std::string dos_name = upper_case(rest);
    const auto entries = dos_entries(directory);
    const auto found = entries.find(dos_name);
    host_path = directory + "/" + (found == entries.end() ? dos_name : found->second);
    if (found == entries.end()) return 0;

    struct stat st {};
    // A dangling link or a directory, a device or a pipe: DOS could not open it as a file.
    if (stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrorAccessDenied;
    exists = true;
    return 0;
}

std::vector<DirectoryEntry> list_directory() { return list_directory_in(home_directory()); }

std::vector<DirectoryEntry> list_directory_in(const std::string& directory) {
    std::vector<DirectoryEntry> list;
    for (const auto& [name, host_name] : dos_entries(directory)) {
        DirectoryEntry entry;
        entry.name = name;
        entry.host_path = directory + "/" + host_name;
        struct stat st {};
        if (stat(entry.host_path.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        entry.directory = S_ISDIR(st.st_mode);
        entry.read_only = (st.st_mode & S_IWUSR) == 0;
        entry.size = entry.directory ? 0 : static_cast<uint64_t>(st.st_size);
        entry.modified = static_cast<int64_t>(st.st_mtime);
        list.push_back(entry);
    }
    return list;  // the map kept them in DOS-name order
}

bool matches_form(const char pattern[11], const std::string& name) {
    char form[11];
    if (!directory_form(name, false, form)) return false;
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != form[i]) return false;
    return true;
}

}  // namespace dos
