// Files the command line reads and writes at paths the user gives (an import file, an export
// file or directory), outside the program's directory: opened for reading, or written whole
// or not at all.
//
// Invariants:
//  1. A HostOutput writes to a temporary file beside its target, which takes the target's place
//     (rename) only at commit, after all of it reached the disk; an output dropped or failed
//     leaves the target as it was and removes the temporary.
//  2. An output to standard output ("-") writes there directly; its commit is a flush.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace machine {

class HostOutput {
public:
    HostOutput() = default;
    ~HostOutput();
    HostOutput(const HostOutput&) = delete;
    HostOutput& operator=(const HostOutput&) = delete;
    // Opens the output for `path` ("-" for standard output): false with errno set.
    bool open(const std::string& path);
    FILE* stream() const { return stream_; }
    // Puts the written file in the target's place: 0, or -1 with errno the first failure's.
    int commit();

private:
    FILE* stream_ = nullptr;
    std::string path_, temporary_;
    bool to_stdout_ = false;
};

// Opens a file for reading at a path the user gave; null with errno set.
FILE* host_open_input(const std::string& path);
// True when `path` names a directory.
bool host_is_directory(const std::string& path);
// Makes the directory `path` (and the ones above it) when missing: false with errno set.
bool host_make_directory(const std::string& path);
// The files of the directory `path` whose names end in `suffix` (any case), sorted, each as
// path/name; plain files only.
std::vector<std::string> host_directory_files(const std::string& path, const std::string& suffix);
// True when the stream is a terminal (standard error, for a progress line).
bool host_is_terminal(FILE* stream);

}  // namespace machine
