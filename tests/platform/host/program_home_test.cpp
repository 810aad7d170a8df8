// The program's own directory: PENROSTER_HOME, a portable copy beside its lists, or the user's
// data directory, created on first use.
#include "platform/host/program_home.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/home_fixture.h"

namespace {

class ProgramHome : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(dir_.c_str(), resolved), nullptr);
        real_ = resolved;
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
        HomeFixture::TearDown();
    }
    static bool is_directory(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    static constexpr const char* kVariables[] = {"PENROSTER_HOME", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
    std::string real_;  // the test directory with its links resolved
};

TEST_F(ProgramHome, TheEnvironmentComesFirstAndIsCreated) {
    setenv("PENROSTER_HOME", (dir_ + "/lists/office").c_str(), 1);
    std::string error;
    // Even a program started by its path keeps its lists there.
    EXPECT_EQ(machine::program_home("/usr/bin/penroster", error), real_ + "/lists/office");
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(is_directory(dir_ + "/lists/office"));

    std::ofstream(dir_ + "/plain") << "x";
    setenv("PENROSTER_HOME", (dir_ + "/plain").c_str(), 1);
    EXPECT_EQ(machine::program_home("penroster", error), "");
    EXPECT_FALSE(error.empty());
}

TEST_F(ProgramHome, APathInArgv0IsTheExecutablesDirectory) {
    ASSERT_EQ(mkdir((dir_ + "/portable").c_str(), 0700), 0);
    std::string error;
    EXPECT_EQ(machine::program_home((dir_ + "/portable/../portable/penroster").c_str(), error),
              real_ + "/portable");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    EXPECT_EQ(machine::program_home("./portable/penroster", error), real_ + "/portable");
    EXPECT_EQ(machine::program_home("./missing/penroster", error), "");
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(ProgramHome, FromPathTheUsersDataDirectory) {
    std::string error;
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    EXPECT_EQ(machine::program_home("penroster", error), real_ + "/data/penroster");
    EXPECT_TRUE(is_directory(dir_ + "/data/penroster"));

    // Unset, or relative (which the XDG rules say to ignore): ~/.local/share.
    setenv("HOME", (dir_ + "/user").c_str(), 1);
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/data"}) {
        if (xdg) setenv("XDG_DATA_HOME", xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(machine::program_home("penroster", error),
                  real_ + "/user/.local/share/penroster");
    }
    EXPECT_FALSE(is_directory("relative"));
}

// An installed program keeps its data in the user's data directory however it was started:
// by a prefix's bin directory or by a directory the user cannot write. Any other directory is a
// portable copy, used from its first run.
TEST_F(ProgramHome, AnInstalledProgramKeepsItsDataInTheUsersDataDirectory) {
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    struct Case {
        const char* directory;  // under the test directory
        bool portable;
    };
    constexpr Case kCases[] = {
        {"usr/bin", false},    {"usr/local/bin", false}, {"home/u/.local/bin", false},
        {"opt/pr/bin", false}, {"stick", true},          {"opt/pr", true},
        {"bin-copy", true},
    };
    for (const Case& c : kCases) {
        const std::string directory = dir_ + "/" + c.directory;
        ASSERT_EQ(std::system(("mkdir -p '" + directory + "'").c_str()), 0);
        std::string error;
        EXPECT_EQ(machine::program_home((directory + "/penroster").c_str(), error),
                  c.portable ? real_ + "/" + c.directory : real_ + "/data/penroster")
            << c.directory << ": " << error;
    }
    EXPECT_FALSE(is_directory(dir_ + "/usr/bin/PRX.CFG"));
}

TEST_F(ProgramHome, AWriteTestTellsADirectoryThatCannotBeWritten) {
    std::string reason;
    EXPECT_TRUE(machine::directory_writable(dir_, reason));
    EXPECT_TRUE(reason.empty());
    EXPECT_FALSE(machine::directory_writable(dir_ + "/missing", reason));
    EXPECT_EQ(reason, "No such file or directory");
    // Nothing of the test is left behind.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir_ + "')\"").c_str()), 0);
    if (geteuid() != 0) {  // root writes whatever the mode bits say
        ASSERT_EQ(mkdir((dir_ + "/locked").c_str(), 0500), 0);
        EXPECT_FALSE(machine::directory_writable(dir_ + "/locked", reason));
        EXPECT_EQ(reason, "Permission denied");
        std::string error;
        setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        EXPECT_EQ(machine::program_home((dir_ + "/locked/penroster").c_str(), error),
                  real_ + "/data/penroster");
    }
}

}  // namespace
