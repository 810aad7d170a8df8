// A temporary program directory for a test, made drive C: (dos::set_home) and removed with
// everything in it afterwards, with helpers for the files in it. It needs nothing above the
// host room, so every test binary can stand on it.
#pragma once
#include <gtest/gtest.h>

#include <string>

// A fresh directory under the test's temporary directory ("penroster-XXXXXX" under `prefix`).
// Empty when it cannot be made.
std::string make_test_directory(const char* prefix = "penroster");
// Removes a directory and everything in it, giving back the write and search rights a test
// took away first.
void remove_test_directory(const std::string& path);

class HomeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files in the program directory.
    std::string path_of(const std::string& name) const { return dir_ + "/" + name; }
    bool file_present(const std::string& name) const;
    std::string read_file(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;

    std::string dir_;
};
