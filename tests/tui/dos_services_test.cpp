// DOS services: directory searches through the caller's search area, the disk transfer area,
// the file-exists test, drive, directory and delete calls.
#include "tui/dos_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/machine/machine.h"
#include "tui/toolkit_fixture.h"
#include "tui/video.h"

namespace {

// Writes small files into the fixture's directory, runs the DOS calls on them and checks the
// status numbers: 0 for success, 18 when a search has no further match, 2 for a plain name that is
// not there and 3 for an overlong one. A search keeps its state in a byte area that the caller
// owns, so find_first has to fill an area before find_next can go on from it. The name of the
// current match is read out of that same area.
class DosServicesTest : public ToolkitFixture {
protected:
    // Copies the zero-terminated name out of the area, because the next find_next on that area
    // replaces it. The name counts after a search call that returned 0.
    static std::string found_name(const uint8_t* area) {
        return reinterpret_cast<const char*>(area + kSearchNameOffset);
    }
};

TEST_F(DosServicesTest, FindFirstAndNextListEveryMatch) {
    write_file("CLIENTS.PRX", "a");
    write_file("OFFICE.PRX", "bb");
    write_file("Home.prx", "ccc");
    write_file("NOTES.NTE", "d");
    write_file("CLIENTS.PRX-wal", "e");  // not an 8.3 name: never matched

    uint8_t area[46] = {};
    // Kept as a set so that the order in which the directory yields its entries does not matter.
    // Home.prx has to come back as HOME.PRX.
    std::set<std::string> names;
    int status = find_first("*.PRX", 0, area);
    while (status == 0) {
        names.insert(found_name(area));
        status = find_next(area);
    }
    EXPECT_EQ(status, 18);  // no more files
    EXPECT_EQ(names, (std::set<std::string>{"CLIENTS.PRX", "OFFICE.PRX", "HOME.PRX"}));

    // A pattern without a match gives 18 from the first call already, while a plain missing name
    // gives 2.
    EXPECT_EQ(find_first("*.XYZ", 0, area), 18);
}

TEST_F(DosServicesTest, FindFillsTheSearchArea) {
    write_file("ONE.TXT", "12345");
    uint8_t area[46];
    // The nonzero fill makes a stray write visible: byte 43 is the first one past the area.
    std::memset(area, 0xEE, sizeof area);
    ASSERT_EQ(find_first("one.txt", 0x27, area), 0);
    EXPECT_EQ(found_name(area), "ONE.TXT");
    // The size is stored low byte first, so five bytes of content read as 05 00 00 00.
    const uint32_t size = area[26] | (area[27] << 8) | (area[28] << 16) | (area[29] << 24);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(area[43], 0xEE);  // nothing written past the 43-byte area
}

TEST_F(DosServicesTest, TheCallersTransferAreaIsPutBack) {
    write_file("A.TXT", "");
    ASSERT_EQ(set_dta(0x2345, 0x0080), 0);
    uint8_t area[46] = {};
    uint16_t segment = 0, offset = 0;

    EXPECT_EQ(find_first("A.TXT", 0, area), 0);
    ASSERT_EQ(get_dta(segment, offset), 0);
    EXPECT_EQ(segment, 0x2345);
    EXPECT_EQ(offset, 0x0080);

    EXPECT_EQ(find_next(area), 18);
    ASSERT_EQ(get_dta(segment, offset), 0);
    EXPECT_EQ(segment, 0x2345);
    EXPECT_EQ(offset, 0x0080);

    // A failed search has to put the transfer area back too, not just one that finds something.
    EXPECT_EQ(find_first("NONE.TXT", 0, area), 2);
    ASSERT_EQ(get_dta(segment, offset), 0);
    EXPECT_EQ(segment, 0x2345);
    EXPECT_EQ(offset, 0x0080);
    // The program's transfer area itself was never written.
    EXPECT_EQ(machine::peek_byte(machine::linear(0x2345, 0x0080 + kSearchNameOffset)), 0);
}

TEST_F(DosServicesTest, TwoSearchesContinueFromTheirOwnAreas) {
    write_file("A1.DAT", "");
    write_file("A2.DAT", "");
    write_file("B1.LST", "");
    write_file("B2.LST", "");
    // The two searches alternate, so state held outside the areas would mix .DAT and .LST names.
    uint8_t first[46] = {}, second[46] = {};
    std::set<std::string> dat, lst;
    ASSERT_EQ(find_first("*.DAT", 0, first), 0);
    dat.insert(found_name(first));
    ASSERT_EQ(find_first("*.LST", 0, second), 0);
    lst.insert(found_name(second));
    ASSERT_EQ(find_next(first), 0);
    dat.insert(found_name(first));
    ASSERT_EQ(find_next(second), 0);
    lst.insert(found_name(second));
    EXPECT_EQ(find_next(first), 18);
    EXPECT_EQ(find_next(second), 18);
    EXPECT_EQ(dat, (std::set<std::string>{"A1.DAT", "A2.DAT"}));
    EXPECT_EQ(lst, (std::set<std::string>{"B1.LST", "B2.LST"}));
}

TEST_F(DosServicesTest, FileExists) {
    write_file("CLIENTS.PRX", "x");
    ASSERT_EQ(mkdir(path_of("ARCHIVE").c_str(), 0700), 0);
    struct Case {
        const char* name;
        int expect;
    };
    constexpr Case kCases[] = {
        {"CLIENTS.PRX", 1},     {"clients.prx", 1},  // whatever the case
        {"C:\\CLIENTS.PRX", 1}, {"OFFICE.PRX", 0},
        {"ARCHIVE", 0},  // a directory is not a file
        {"../CLIENTS.PRX", 0},  {"", 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(file_exists(c.name), c.expect) << c.name;
    // A name longer than any DOS path is refused, not cut.
    EXPECT_EQ(file_exists((std::string(200, 'A') + ".PRX").c_str()), 0);
    uint8_t area[46] = {};
    EXPECT_EQ(find_first(std::string(200, 'A').c_str(), 0, area), 3);
}

TEST_F(DosServicesTest, DriveAndDirectory) {
    EXPECT_EQ(get_current_drive(), 3);
    EXPECT_EQ(select_drive(3), 0);
    char directory[81];
    ASSERT_EQ(get_current_directory(0, directory, sizeof directory), 0);
    EXPECT_STREQ(directory, "C:\\");
    EXPECT_EQ(change_directory("C:\\"), 0);
    EXPECT_NE(change_directory("NOWHERE"), 0);

    // "C:\" needs four bytes with its terminator, so three are refused and the buffer stays as it
    // was.
    char small[3] = {'#', '#', '#'};
    EXPECT_EQ(get_current_directory(0, small, sizeof small), -1);
    EXPECT_EQ(small[0], '#');
}

TEST_F(DosServicesTest, DeleteFile) {
    write_file("OLD.PRX", "x");
    EXPECT_EQ(delete_file("old.prx"), 0);
    EXPECT_FALSE(file_present("OLD.PRX"));
    EXPECT_EQ(delete_file("OLD.PRX"), 2);
    EXPECT_NE(delete_file("../OLD.PRX"), 0);
}

}  // namespace
