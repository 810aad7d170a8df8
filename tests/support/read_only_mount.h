// A read-only view of a directory, as a read-only mount gives it: a bind mount remounted
// read-only beside it (DIR-ro), for tests of lists on storage the program cannot write. Only
// root may mount; elsewhere, or where the kernel refuses, the view is not made and says why.
#pragma once
#include <string>

class ReadOnlyMount {
public:
    ReadOnlyMount() = default;
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    ~ReadOnlyMount() { remove(); }

    // Mounts `directory` read-only at directory + "-ro". False, with `why`, when it cannot.
    bool make(const std::string& directory, std::string& why);
    const std::string& path() const { return path_; }
    // Unmounts it and removes the mount point; true when it was mounted and now is not.
    bool remove();

private:
    std::string path_;
    bool mounted_ = false;
};
