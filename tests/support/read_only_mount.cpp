// The read-only view of a directory, by a bind mount.
#include "support/read_only_mount.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ReadOnlyMount::make(const std::string& directory, std::string& why) {
    if (geteuid() != 0) {
        why = "a read-only mount needs root";
        return false;
    }
    path_ = directory + "-ro";
    // A directory left by an earlier run is accepted as the mount point.
    if (mkdir(path_.c_str(), 0755) != 0 && errno != EEXIST) {
        why = "cannot make " + path_ + ": " + std::strerror(errno);
        return false;
    }
    if (mount(directory.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = std::string("no bind mount here: ") + std::strerror(errno);
        rmdir(path_.c_str());
        return false;
    }
    // Set before the remount, so that if it fails remove() knows there is a writable bind mount to
    // undo.
    mounted_ = true;
    // Linux ignores MS_RDONLY when a bind mount is first made, so read-only takes this second
    // call.
    if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why = std::string("no read-only remount here: ") + std::strerror(errno);
        remove();
        return false;
    }
    return true;
}

bool ReadOnlyMount::remove() {
    if (path_.empty()) return false;
    const bool was = mounted_;
    // A busy mount refuses the plain unmount; MNT_DETACH then takes it out of the tree at once.
    const bool unmounted =
        !mounted_ || umount2(path_.c_str(), 0) == 0 || umount2(path_.c_str(), MNT_DETACH) == 0;
    mounted_ = false;
    rmdir(path_.c_str());
    // An empty path makes a second call, such as the destructor's, return false without touching
    // anything.
    path_.clear();
    return was && unmounted;
}
