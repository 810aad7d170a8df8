// The program's own directory on the host: where its lists, memos, PRX.CFG and the printer
// spool file live: PENROSTER_HOME when set; else, for an executable started by its path, the
// executable's directory (a portable copy, on a stick say, keeps its lists beside it) unless
// that directory is a prefix's bin directory or one the user cannot write; else the user's
// data directory, $XDG_DATA_HOME/penroster. The answer is an absolute path with symbolic links resolved, so it stays
// right whatever the host's working directory.
#include "platform/host/program_home.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace machine {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// mkdir -p: creates the directory and any missing parents (new ones private to the user).
bool make_directories(const std::string& path, std::string& error) {
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + partial + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// The directory as an absolute, resolved path; "" with `error` when it is not a directory.
std::string resolved_directory(const std::string& path, std::string& error) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        error = path + ": " + std::strerror(errno);
        return "";
    }
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path + ": not a directory";
        return "";
    }
    return resolved;
}

std::string user_home() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return "";
}

// An installed program: an executable in a prefix's bin directory (/usr/bin, /usr/local/bin,
// ~/.local/bin, /opt/NAME/bin) or in a directory the user cannot write (a read-only mount
// answers EROFS, also for root) never keeps its data beside itself.
bool is_installed_directory(const std::string& directory) {
    const size_t slash = directory.rfind('/');
    const std::string name = slash == std::string::npos ? directory : directory.substr(slash + 1);
    return name == "bin" || ::access(directory.c_str(), W_OK) != 0;
}

}  // namespace

bool directory_writable(const std::string& directory, std::string& reason) {
    reason.clear();
    // A file made and removed again: a directory's mode bits say nothing to root, nor do they
    // tell a read-only mount apart.
    std::string probe = directory + "/.penroster-write-test-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string program_home(const char* argv0, std::string& error, bool create) {
    error.clear();
    const std::string chosen = env("PENROSTER_HOME");
    if (!chosen.empty()) {
        if (create && !make_directories(chosen, error)) return "";
        return resolved_directory(chosen, error);
    }

    const std::string program = argv0 ? argv0 : "";
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        // A portable copy keeps its lists beside it; an installed program does not.
        const std::string directory =
            resolved_directory(slash == 0 ? "/" : program.substr(0, slash), error);
        if (directory.empty() || !is_installed_directory(directory)) return directory;
        error.clear();
    }

    // Installed, or run from PATH: the user's data directory. A relative XDG_DATA_HOME is
    // ignored, as the XDG base directory rules say.
    std::string data = env("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') {
        const std::string home = user_home();
        if (home.empty()) {
            error = "no home directory: set PENROSTER_HOME";
            return "";
        }
        data = home + "/.local/share";
    }
    const std::string directory = data + "/penroster";
    if (create && !make_directories(directory, error)) return "";
    return resolved_directory(directory, error);
}

}  // namespace machine
