#include "support/machine_fixture.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/host/dos_names.h"
#include "platform/machine/bda.h"
#include "platform/machine/host.h"

namespace {
void remove_tree(const std::string& path) {
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st {};
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                chmod(child.c_str(), 0700);
                remove_tree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(d);
    }
    rmdir(path.c_str());
}
}  // namespace

void MachineFixture::SetUp() {
    std::string pattern = ::testing::TempDir() + "penroster-XXXXXX";
    char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    dir_ = made;
    dos::set_home(dir_);
    machine::machine_reset(adapter_, &host);
}

void MachineFixture::TearDown() {
    machine::machine_set_host(nullptr);
    chmod(dir_.c_str(), 0700);
    remove_tree(dir_);
}

bool MachineFixture::run(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const RunEnded&) {
        return false;
    }
}

static uint32_t page_base() {
    const bool mono = (machine::peek_word(bda::kEquipment) & 0x30) == 0x30;
    return mono ? machine::kMonoVideo : machine::kColourVideo;
}

uint8_t MachineFixture::char_at(int row, int column) const {
    return machine::peek_byte(page_base() + static_cast<uint32_t>((row * 80 + column) * 2));
}

uint8_t MachineFixture::attr_at(int row, int column) const {
    return machine::peek_byte(page_base() + static_cast<uint32_t>((row * 80 + column) * 2 + 1));
}

std::string MachineFixture::text_at(int row, int column, int length) const {
    std::string s;
    for (int i = 0; i < length && column + i < 80; ++i)
        s.push_back(static_cast<char>(char_at(row, column + i)));
    return s;
}

std::string MachineFixture::screen_bytes() const {
    const uint8_t* p = machine::memory_view(page_base(), 4000);
    return std::string(reinterpret_cast<const char*>(p), 4000);
}

bool MachineFixture::file_present(const std::string& name) const {
    struct stat st {};
    return stat(path_of(name).c_str(), &st) == 0;
}

std::string MachineFixture::read_file(const std::string& name) const {
    std::ifstream in(path_of(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void MachineFixture::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_of(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}
