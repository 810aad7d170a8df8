// Standard-library streams on DOS names, with DOS text mode.
//
// Every stream is a glibc cookie stream over a host descriptor, so text and binary files take
// the same road through the failure seam (host_files.h). In text mode:
//  1. a "\n" written goes to the file as CR LF;
//  2. CR LF read comes back as "\n"; a CR not followed by LF stays a CR;
//  3. the character 1Ah ends the data: reading stops before it until the stream is positioned
//     again (fseek, rewind).
// Positions (ftell, fseek) count the bytes as the program reads and writes them: in text mode a
// CR LF is one position, so every value ftell gives takes fseek back to the same place.
//
// The replacement writer writes to a temporary file in the program's directory (a name DOS
// cannot see), then fsync, close and rename it over the target: a crash or a full disk leaves
// either the old file or the new one, never half of one. A target that is a symbolic link is
// replaced where the link leads. The temporary of a process killed meanwhile is removed by the
// next replacement of its file and at the program's start.
#include "platform/machine/dos_stdio.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/host/dos_names.h"
#include "platform/host/host_files.h"

namespace dos {
namespace {

constexpr char kEndOfData = 0x1A;
constexpr size_t kRawBuffer = 4096;

struct Stream {
    int fd = -1;
    bool text = true;
    // Raw bytes read from the file but not yet handed out; file_offset is the host offset of
    // raw[raw_start].
    char raw[kRawBuffer];
    size_t raw_start = 0;
    size_t raw_end = 0;
    off64_t file_offset = 0;
    off64_t position = 0;         // the stream's position in the program's bytes; -1: at the end
    bool ended = false;           // 1Ah seen
    std::string temporary;        // replacement streams: the temporary file
    std::string target;           // and the file it takes the place of
    bool keep_temporary = false;  // set once the commit has taken it over
};

// Replacement streams by FILE, for dos_fcommit.
std::map<FILE*, Stream*>& replacements() {
    static std::map<FILE*, Stream*> open_replacements;
    return open_replacements;
}

ssize_t raw_read(int fd, char* buffer, size_t count) {
    return machine::host_file_calls().read(fd, buffer, count);
}

// Fills the raw buffer after what it holds; false on a read error. `got` is 0 at end of file.
bool fill_raw(Stream& s, ssize_t& got) {
    if (s.raw_start > 0) {
        std::memmove(s.raw, s.raw + s.raw_start, s.raw_end - s.raw_start);
        s.raw_end -= s.raw_start;
        s.raw_start = 0;
    }
    got = raw_read(s.fd, s.raw + s.raw_end, kRawBuffer - s.raw_end);
    if (got < 0) return false;
    s.raw_end += static_cast<size_t>(got);
    return true;
}

ssize_t stream_read(void* cookie, char* buffer, size_t size) {
    Stream& s = *static_cast<Stream*>(cookie);
    size_t out = 0;
    while (out < size && !s.ended) {
        if (s.raw_start == s.raw_end) {
            if (out > 0) break;  // hand out what there is before reading on
            ssize_t got = 0;
            if (!fill_raw(s, got)) return -1;
            if (got == 0) break;
        }
        if (!s.text) {  // binary: the bytes as they are, as many at once as there are
            const size_t n = std::min(size - out, s.raw_end - s.raw_start);
            std::memcpy(buffer + out, s.raw + s.raw_start, n);
            out += n;
            s.raw_start += n;
            s.file_offset += static_cast<off64_t>(n);
            s.position += static_cast<off64_t>(n);
            continue;
        }
        const char c = s.raw[s.raw_start];
        if (s.text && c == kEndOfData) {
            s.ended = true;
            break;
        }
        size_t take = 1;
        char give = c;
        if (s.text && c == '\r') {
            if (s.raw_start + 1 == s.raw_end) {  // the byte after the CR decides
                ssize_t got = 0;
                if (!fill_raw(s, got)) return out > 0 ? static_cast<ssize_t>(out) : -1;
            }
            if (s.raw_start + 1 < s.raw_end && s.raw[s.raw_start + 1] == '\n') {
                take = 2;
                give = '\n';
            }
        }
        buffer[out++] = give;
        s.raw_start += take;
        s.file_offset += static_cast<off64_t>(take);
        ++s.position;
    }
    return static_cast<ssize_t>(out);
}

// Gives back read-ahead bytes, so a write lands where the reader stands.
void drop_read_ahead(Stream& s) {
    if (s.raw_start != s.raw_end) ::lseek(s.fd, s.file_offset, SEEK_SET);
    s.raw_start = s.raw_end = 0;
}

ssize_t stream_write(void* cookie, const char* buffer, size_t size) {
    Stream& s = *static_cast<Stream*>(cookie);
    drop_read_ahead(s);
    std::string out;
    if (s.text) {
        out.reserve(size + size / 8 + 2);
        for (size_t i = 0; i < size; ++i) {
            if (buffer[i] == '\n') out.push_back('\r');
            out.push_back(buffer[i]);
        }
    } else {
        out.assign(buffer, size);
    }
    size_t written = 0;
    const bool ok = machine::host_write_all(s.fd, out.data(), out.size(), written);
    const off64_t raw = ::lseek(s.fd, 0, SEEK_CUR);
    if (raw >= 0) s.file_offset = raw;
    // An appending write lands at the end, wherever the stream stood.
    const bool appending = (fcntl(s.fd, F_GETFL) & O_APPEND) != 0;
    if (ok && s.position >= 0)
        s.position = appending ? -1 : s.position + static_cast<off64_t>(size);
    if (!s.text && raw >= 0) s.position = raw;
    // A short count tells the stream the write failed (its error flag is set).
    return ok ? static_cast<ssize_t>(size) : 0;
}

// Walks the file from its start to the text position `target` (to the end of the file when
// target is negative): `raw` is the host offset there, `reached` the position. False on a read
// error. (A stream that only writes has no read access: text streams that write are opened for
// reading too where the file allows it.)
bool walk_text(const Stream& s, off64_t target, off64_t& raw, off64_t& reached) {
    char chunk[kRawBuffer];
    off64_t chunk_start = 0;
    ssize_t chunk_size = 0;
    // The byte at host offset `at`, or -1 at the end of the file.
    auto byte_at = [&](off64_t at, int& c) {
        if (at < chunk_start || at >= chunk_start + chunk_size) {
            chunk_start = at;
            do chunk_size = ::pread(s.fd, chunk, sizeof chunk, at);
            while (chunk_size < 0 && errno == EINTR);
            if (chunk_size < 0) return false;
        }
        const bool inside = at < chunk_start + chunk_size;
        c = inside ? static_cast<unsigned char>(chunk[at - chunk_start]) : -1;
        return true;
    };
    raw = 0;
    reached = 0;
    while (target < 0 || reached < target) {
        int c = 0, next = 0;
        if (!byte_at(raw, c)) return false;
        if (c < 0) break;
        if (c == '\r') {
            if (!byte_at(raw + 1, next)) return false;
            if (next == '\n') ++raw;
        }
        ++raw;
        ++reached;
    }
    return true;
}

int stream_seek(void* cookie, off64_t* offset, int whence) {
    Stream& s = *static_cast<Stream*>(cookie);
    off64_t raw = 0, reached = 0;
    if (!s.text) {
        raw = ::lseek(s.fd, *offset, whence);
        if (raw < 0) return -1;
        reached = raw;
    } else {
        off64_t target = *offset;
        if (whence == SEEK_CUR || whence == SEEK_END) {
            if (whence == SEEK_CUR && target == 0 && s.position >= 0) {
                *offset = s.position;  // asking where the stream stands moves nothing
                return 0;
            }
            off64_t base = s.position;
            if (whence == SEEK_END || base < 0) {
                if (!walk_text(s, -1, raw, base)) return -1;
            }
            target += base;
        }
        if (target < 0) {
            errno = EINVAL;
            return -1;
        }
        if (!walk_text(s, target, raw, reached)) return -1;
        // Beyond the end of the file, positions are bytes as they would be written.
        raw += target - reached;
        reached = target;
        if (::lseek(s.fd, raw, SEEK_SET) < 0) return -1;
    }
    s.raw_start = s.raw_end = 0;
    s.ended = false;
    s.file_offset = raw;
    s.position = reached;
    *offset = reached;
    return 0;
}

int stream_close(void* cookie) {
    Stream* s = static_cast<Stream*>(cookie);
    const int result = ::close(s->fd);
    if (!s->temporary.empty()) {
        // A replacement closed without its commit leaves the old file as it was.
        for (auto it = replacements().begin(); it != replacements().end(); ++it)
            if (it->second == s) {
                replacements().erase(it);
                break;
            }
        if (!s->keep_temporary) ::unlink(s->temporary.c_str());
    }
    delete s;
    return result == 0 ? 0 : -1;
}

constexpr cookie_io_functions_t kStreamCalls = {stream_read, stream_write, stream_seek,
                                                stream_close};

struct Mode {
    int flags = 0;
    bool text = true;
    const char* cookie_mode = "r";
};

bool parse_mode(const char* mode, Mode& m) {
    if (mode == nullptr) return false;
    bool plus = false, exclusive = false;
    for (const char* p = mode + 1; *mode && *p; ++p) {
        if (*p == '+') plus = true;
        else if (*p == 'b') m.text = false;
        else if (*p == 't') m.text = true;
        else if (*p == 'x') exclusive = true;
        else return false;
    }
    switch (*mode) {
        case 'r':
            m.flags = plus ? O_RDWR : O_RDONLY;
            m.cookie_mode = plus ? "r+" : "r";
            return !exclusive;
        case 'w':
            m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
            m.cookie_mode = plus ? "w+" : "w";
            return true;
        case 'a':
            m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            m.cookie_mode = plus ? "a+" : "a";
            return !exclusive;
        default: return false;
    }
}

FILE* open_stream(int fd, bool text, const char* cookie_mode, const std::string& temporary,
                  Stream** opened = nullptr) {
    Stream* s = new Stream;
    s->fd = fd;
    s->text = text;
    s->temporary = temporary;
    const off64_t position = ::lseek(fd, 0, SEEK_CUR);
    s->file_offset = position > 0 ? position : 0;
    // An appending stream stands at the end, found when first asked for (stream_seek).
    if (fcntl(fd, F_GETFL) & O_APPEND) s->position = -1;
    FILE* stream = fopencookie(s, cookie_mode, kStreamCalls);
    if (stream == nullptr) {
        const int saved = errno;
        ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        delete s;
        errno = saved;
        return nullptr;
    }
    if (opened != nullptr) *opened = s;
    return stream;
}

// The host path for a DOS name; false with errno set when DOS would refuse it.
bool host_path_of(const char* name, std::string& path, bool& exists) {
    switch (resolve(name, path, exists)) {
        case 0: return true;
        case kErrorAccessDenied: errno = EACCES; return false;
        default: errno = ENOENT; return false;
    }
}

void sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    machine::host_file_calls().fsync(fd);
    ::close(fd);
}

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string base_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file a replacement of `path` takes the place of: the file a symbolic link leads to (as
// lists and the printer follow links), else `path` itself. (A link that leads to no file is
// refused before, as DOS could not open it.)
std::string replaced_file(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Whether `text` is all decimal digits (and not empty).
bool all_digits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file name a temporary ".NAME.EXT.<pid>.<n>" replaces and its process; false for a name
// that is not one.
bool parse_temporary(const std::string& entry, std::string& replaced, long& pid) {
    if (entry.size() < 6 || entry[0] != '.') return false;
    const size_t counter = entry.rfind('.');
    const size_t process = entry.rfind('.', counter - 1);
    if (process == 0 || process == std::string::npos) return false;
    if (!all_digits(entry.substr(counter + 1)) ||
        !all_digits(entry.substr(process + 1, counter - process - 1)))
        return false;
    replaced = entry.substr(1, process - 1);
    const size_t dot = replaced.find('.');
    const size_t stem = dot == std::string::npos ? replaced.size() : dot;
    if (stem == 0 || stem > 8 || (dot != std::string::npos && replaced.size() - dot - 1 > 3) ||
        replaced.find('.', stem + 1) != std::string::npos)
        return false;
    pid = std::strtol(entry.substr(process + 1, counter - process - 1).c_str(), nullptr, 10);
    return pid > 0;
}

// Removes the temporaries in `directory` whose process is gone (killed in the middle of a
// replacement): those of `replaced`, or with an empty `replaced` those of every file. A
// temporary of a process still running (another run of the program) stays.
void remove_dead_temporaries(const std::string& directory, const std::string& replaced) {
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        std::string of;
        long pid = 0;
        if (!parse_temporary(e->d_name, of, pid)) continue;
        if (!replaced.empty() && of != replaced) continue;
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = directory + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(d);
}

}  // namespace

FILE* dos_fopen(const char* name, const char* mode) {
    Mode m;
    if (!parse_mode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path;
    bool exists = false;
    if (!host_path_of(name, path, exists)) return nullptr;
    if (!exists && !(m.flags & O_CREAT)) {
        errno = ENOENT;
        return nullptr;
    }
    int fd = -1;
    if (m.text && (m.flags & O_ACCMODE) == O_WRONLY) {
        // Read access lets a writing text stream find its positions (walk_text).
        const int read_write = (m.flags & ~O_ACCMODE) | O_RDWR | O_CLOEXEC;
        fd = machine::host_file_calls().open(path.c_str(), read_write, 0666);
    }
    if (fd < 0) fd = machine::host_file_calls().open(path.c_str(), m.flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return open_stream(fd, m.text, m.cookie_mode, "");
}

FILE* dos_fopen_replacement(const char* name, const char* mode) {
    const bool text = mode != nullptr && std::strcmp(mode, "w") == 0;
    if (!text && (mode == nullptr || std::strcmp(mode, "wb") != 0)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path;
    bool exists = false;
    if (!host_path_of(name, path, exists)) return nullptr;
    struct stat st {};
    const bool old_mode = exists && stat(path.c_str(), &st) == 0;
    if (old_mode && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;  // a read-only file stays as it is, as DOS would keep it
        return nullptr;
    }
    // The new file is written beside the file it replaces, a link's target included, so the
    // rename replaces that file and leaves the link as it is.
    const std::string target = replaced_file(path);
    remove_dead_temporaries(directory_of(target), base_of(target));
    // ".NAME.EXT.<pid>.<n>" starts with a dot, so it is never a DOS name.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = directory_of(target) + "/." + base_of(target) + "." +
                                      std::to_string(::getpid()) + "." + std::to_string(++counter);
        const int fd = machine::host_file_calls().open(temporary.c_str(),
                                                       O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        if (old_mode) ::fchmod(fd, st.st_mode & 07777);  // the new file keeps the old one's mode
        Stream* opened = nullptr;
        FILE* stream = open_stream(fd, text, "w", temporary, &opened);
        if (stream != nullptr) {
            opened->target = target;
            replacements()[stream] = opened;
        }
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

void remove_abandoned_temporaries() { remove_dead_temporaries(home(), ""); }

int dos_fcommit(FILE* stream, const char* name) {
    if (stream == nullptr) return -1;
    const auto found = replacements().find(stream);
    if (found == replacements().end()) {  // not a replacement stream: nothing to commit
        std::fclose(stream);
        return -1;
    }
    Stream& s = *found->second;
    replacements().erase(found);
    const std::string temporary = s.temporary;
    const std::string target = s.target;

    // The errno of the first failure is the one the caller gets: the calls after it (the close,
    // the temporary's removal) must not turn a full disk into some other error.
    int error = 0;
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    if (!ok) error = errno;
    if (ok && machine::host_file_calls().fsync(s.fd) != 0) {
        ok = false;
        error = errno;
    }
    s.keep_temporary = ok;
    // The Stream is gone after this.
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        error = errno;
    }

    std::string path;
    bool exists = false;
    if (ok) {
        errno = 0;
        if (!host_path_of(name, path, exists)) {
            error = errno;
        } else if (machine::host_file_calls().rename(temporary.c_str(), target.c_str()) != 0) {
            error = errno;
        } else {
            sync_directory(directory_of(target));
            return 0;
        }
    }
    ::unlink(temporary.c_str());
    errno = error != 0 ? error : EIO;
    return -1;
}

}  // namespace dos
