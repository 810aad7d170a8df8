/*
 * Gives a test its own directory: SetUp makes it and passes it to dos::set_home, the file helpers
 * resolve names in it through path_of, and TearDown deletes the tree.
 */
#include "support/home_fixture.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/host/dos_names.h"

std::string make_test_directory(const char* prefix) {
    std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void remove_test_directory(const std::string& path) {
    // Without owner rights the entries could not be listed or unlinked, and the closing rmdir
    // removes only an empty directory.
    chmod(path.c_str(), 0700);
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st {};
            // lstat does not follow links, so a link to a directory is unlinked and its target
            // left alone.
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_test_directory(child);
            else unlink(child.c_str());
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

void HomeFixture::SetUp() {
    dir_ = make_test_directory();
    // A failure returns before set_home; TearDown still runs, hence its check for an empty dir_.
    ASSERT_FALSE(dir_.empty());
    dos::set_home(dir_);
}

void HomeFixture::TearDown() {
    if (!dir_.empty()) remove_test_directory(dir_);
}

bool HomeFixture::file_present(const std::string& name) const {
    struct stat st {};
    return stat(path_of(name).c_str(), &st) == 0;
}

std::string HomeFixture::read_file(const std::string& name) const {
    std::ifstream in(path_of(name), std::ios::binary);
    std::ostringstream out;
    // A file that could not be opened gives an empty string.
    out << in.rdbuf();
    return out.str();
}

void HomeFixture::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_of(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}
