// Command-line files at the user's paths.
#include "platform/host/host_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/host/host_files.h"

namespace machine {

// Writes output through a hidden temporary that replaces the target only at commit, and helps the
// command line open inputs, make directories and list files. A HostOutput is opened, written
// through its stream, then committed; commit clears the stream on every path, so the destructor
// removes a temporary only when the output was opened and never committed. Standard output passes
// straight through and is never closed here.
HostOutput::~HostOutput() {
    if (!stream_ || to_stdout_) return;
    std::fclose(stream_);
    ::unlink(temporary_.c_str());
}

bool HostOutput::open(const std::string& path) {
    path_ = path;
    if (path == "-") {
        to_stdout_ = true;
        stream_ = stdout;
        return true;
    }
    const size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary shares the target's directory because rename cannot cross file systems. For
    // "out/list.csv" the pattern is "out/.list.csv.XXXXXX", and mkostemp fills in the X's in
    // place, so pattern then holds the real name.
    std::string pattern = directory + (directory.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The new file keeps an old one's mode; a new one gets the usual 0666 less the umask.
    struct stat st {};
    // mkostemp creates the file with mode 0600, so the mode has to be set in either case.
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // The umask can be read only by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        // close and unlink may change errno, so the cause of the fdopen failure is kept across
        // them.
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = error;
        return false;
    }
    temporary_ = pattern;
    return true;
}

int HostOutput::commit() {
    if (!stream_) return -1;
    if (to_stdout_) {
        stream_ = nullptr;
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : -1;
    }
    FILE* stream = stream_;
    stream_ = nullptr;
    int error = 0;
    // ferror also reports a write that failed earlier, when errno may no longer tell the cause;
    // EIO then keeps the failure from counting as success.
    if (std::fflush(stream) != 0 || std::ferror(stream)) error = errno ? errno : EIO;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (error == 0 && host_file_calls().fsync(::fileno(stream)) != 0) error = errno;
    // The stream is closed even after a failure, to release the descriptor, but a close error does
    // not replace an earlier one.
    if (std::fclose(stream) != 0 && error == 0) error = errno;
    if (error == 0 && host_file_calls().rename(temporary_.c_str(), path_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary_.c_str());
        errno = error;
        return -1;
    }
    return 0;
}

FILE* host_open_input(const std::string& path) {
    if (path == "-") return nullptr;
    FILE* stream = std::fopen(path.c_str(), "rb");
    // Large reads: an import file is read from start to end, twice (its code page, then its
    // contacts).
    if (stream) std::setvbuf(stream, nullptr, _IOFBF, 1 << 20);
    return stream;
}

bool host_is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_make_directory(const std::string& path) {
    if (host_is_directory(path)) return true;
    // The search starts before the last character, so a trailing slash is not taken for the
    // parent's end: "a/b/" gives the parent "a". A slash at position 0 ends the recursion at the
    // root.
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !host_make_directory(path.substr(0, slash)))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::vector<std::string> host_directory_files(const std::string& path, const std::string& suffix) {
    std::vector<std::string> files;
    DIR* directory = ::opendir(path.c_str());
    if (!directory) return files;
    const std::string prefix = path + (path.back() == '/' ? "" : "/");
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        // A name must be longer than the suffix, which also keeps the subtraction below from
        // wrapping. Skipping dot names leaves out "." and ".." as well as HostOutput's
        // temporaries.
        if (name.size() <= suffix.size() || name[0] == '.') continue;
        if (::strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0) continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is listed too.
        if (::stat((prefix + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(prefix + name);
    }
    ::closedir(directory);
    std::sort(files.begin(), files.end());
    return files;
}

bool host_is_terminal(FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

}  // namespace machine
