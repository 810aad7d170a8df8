// DOS names and the DOS services of INT 21h: which names exist, the directory search and its
// search area, console input, drives and directories, delete.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "support/machine_fixture.h"

using machine::Regs;

namespace {

// The two segments lie 0x100 paragraphs apart, linear 0x20000 and 0x21000, so a text of up to 4096
// bytes cannot run into the search area.
constexpr uint16_t kTextSegment = 0x2000;  // where the tests put the texts they hand DOS
constexpr uint16_t kDtaSegment = 0x2100;

// The helpers put arguments into emulated memory and call the INT 21h handler directly. What dta()
// and found() read is meaningful once use_dta() has pointed DOS at kDtaSegment and a search has
// filled the area there.
class Dos : public MachineFixture {
protected:
    // INT 21h with function `ah`, DS:DX on `text` (when given).
    Regs call(uint8_t ah, const char* text = nullptr, uint16_t cx = 0) {
        Regs r;
        r.ax = static_cast<uint16_t>(ah << 8);
        r.cx = cx;
        if (text != nullptr) {
            // The extra byte carries the terminating NUL that DOS needs to find the end of a name.
            // An empty text therefore still writes one byte and clears what an earlier call left
            // at offset 0.
            machine::write_block(machine::linear(kTextSegment, 0), text, std::strlen(text) + 1);
            r.ds = kTextSegment;
            r.dx = 0;
        }
        machine::int21_dos(r);
        return r;
    }
    void use_dta() {
        Regs r;
        // Function 1Ah takes the new transfer area in DS:DX, here kDtaSegment:0.
        r.ax = 0x1A00;
        r.ds = kDtaSegment;
        r.dx = 0;
        machine::int21_dos(r);
    }
    // Returns a copy, so a test can alter the bytes and write them back, or run another search
    // without losing the earlier result.
    std::vector<uint8_t> dta() const {
        std::vector<uint8_t> area(43);
        machine::read_block(machine::linear(kDtaSegment, 0), area.data(), area.size());
        return area;
    }
    std::string found() const {
        // The name starts at offset 30 and takes at most 13 bytes: eight, a dot, three and the NUL
        // that ends the string built from it.
        const uint8_t* name = machine::memory_view(machine::linear(kDtaSegment, 30), 13);
        return reinterpret_cast<const char*>(name);
    }
    // Every name a search reports, in order, or the error that ended it at once.
    std::vector<std::string> search(const char* pattern, uint16_t attributes = 0) {
        use_dta();
        std::vector<std::string> names;
        // Find first reads the attribute mask from CX. Find next needs no pattern, since it goes
        // on from the state that find first left in the transfer area.
        Regs r = call(0x4E, pattern, attributes);
        while (!r.carry) {
            names.push_back(found());
            r = call(0x4F);
        }
        // With no names, r is still find first's answer, so its code becomes the result, such as
        // "error 2". After at least one name the loop was ended by find next, which must report
        // 18, no more files.
        if (names.empty()) names.push_back("error " + std::to_string(r.ax));
        else EXPECT_EQ(r.ax, 18);
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST(DosNames, PlainNamesOnly) {
    struct Case {
        const char* name;
        bool valid;
    };
    // "C:" and a single backslash may each precede the name, alone or together. What is left must
    // be a stem of one to eight characters, with an optional dot followed by one to three more, so
    // "A." and ".PRX" both fail.
    constexpr Case kCases[] = {
        {"A", true},
        {"CLIENTS.PRX", true},
        {"ABCDEFGH.ABC", true},  // exactly 8.3
        {"abcdefgh.abc", true},
        {"ABCDEFGHI.ABC", false},  // 9.3
        {"ABCDEFGH.ABCD", false},  // 8.4
        {"C:\\X.PRX", true},
        {"c:X.PRX", true},
        {"\\X.PRX", true},
        {"X.PRX   ", true},  // the record manager's blank terminator
        {"$&'()-@^.`{}", true},
        {"!#%_~.A1", true},
        {"D:\\X.PRX", false},       // no other drive
        {"C:\\SUB\\X.PRX", false},  // no other directory
        {"\\\\X.PRX", false},
        {"..", false},
        {".", false},
        {"../X.PRX", false},
        {"/", false},
        {"A/B", false},
        {"A B", false},
        {" A", false},
        {"A\x01", false},
        {"A\x7F", false},
        {"\x8E.PRX", false},  // CP437 letters have no one host spelling
        {"A.", false},
        {".PRX", false},
        {"A.B.C", false},
        {"A*.PRX", false},
        {"A?", false},
        {"A|B", false},
        {"CLIENTS.PRX-wal", false},
        {"", false},
        {"C:", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(dos::valid_name(c.name), c.valid) << '"' << c.name << '"';
    EXPECT_FALSE(dos::valid_name(nullptr));
}

TEST_F(Dos, ResolveFindsAnyCaseAndCreatesInUpperCase) {
    write_file("clients.prx", "x");
    std::string path;
    bool exists = false;
    // The return code tells whether the name is usable, and `exists` tells whether a file is
    // there. A missing file is thus a success, with `path` giving the name to create.
    EXPECT_EQ(dos::resolve("Clients.Prx", path, exists), 0);
    EXPECT_TRUE(exists);
    EXPECT_EQ(path, path_of("clients.prx"));

    EXPECT_EQ(dos::resolve("new.prx", path, exists), 0);
    EXPECT_FALSE(exists);
    EXPECT_EQ(path, path_of("NEW.PRX"));

    // Two host names for one DOS name: the upper-case one is the DOS file.
    write_file("CLIENTS.PRX", "y");
    // Both spellings can stand side by side only on a host file system that tells upper from lower
    // case.
    EXPECT_EQ(dos::resolve("clients.prx", path, exists), 0);
    EXPECT_EQ(path, path_of("CLIENTS.PRX"));
    EXPECT_EQ(search("CLIENTS.*"), Names{"CLIENTS.PRX"});

    // A directory whose name matches in any case blocks the DOS name: the call fails, rather than
    // reporting a free name that could not be created as a file.
    ASSERT_EQ(mkdir(path_of("Archive").c_str(), 0700), 0);
    EXPECT_EQ(dos::resolve("ARCHIVE", path, exists), dos::kErrorAccessDenied);
    EXPECT_FALSE(exists);
    EXPECT_EQ(dos::resolve("../etc/passwd", path, exists), dos::kErrorPathNotFound);
    // The same string held the path of an earlier result, so a refused name must clear it and not
    // leave that path for the caller to use.
    EXPECT_TRUE(path.empty());
}

TEST_F(Dos, SearchMatchesDosPatternsOnPlainNamesOnly) {
    // The side files, the hidden file and the two overlong names match no DOS name, so even "*.*"
    // must pass them over. The mixed case and order of the rest show that results come back in
    // upper case and sorted.
    for (const char* name : {"A.PRX", "b.prx", "Office.Prx", "A.PRX-wal", "A.PRX-shm", "A.TXT",
                             "AB.TXT", "README", ".hidden", "long name.prx", "TOOLONGNAME.PRX"})
        write_file(name, "");
    ASSERT_EQ(mkdir(path_of("SUB.PRX").c_str(), 0700), 0);

    struct Case {
        const char* pattern;
        uint16_t attributes;
        Names expect;
    };
    // Mask 0x10 adds directories to the files, while 0x27 (read-only, hidden, system, archive)
    // does not. When nothing matches, a pattern with wildcards ends with 18 and a plain name with
    // 2; a path outside the root gives 3.
    const Case kCases[] = {
        {"*.PRX", 0x27, {"A.PRX", "B.PRX", "OFFICE.PRX"}},
        {"*.prx", 0x00, {"A.PRX", "B.PRX", "OFFICE.PRX"}},
        {"C:\\*.PRX", 0x00, {"A.PRX", "B.PRX", "OFFICE.PRX"}},
        {"*.PRX", 0x10, {"A.PRX", "B.PRX", "OFFICE.PRX", "SUB.PRX"}},
        {"A?.TXT", 0x00, {"A.TXT", "AB.TXT"}},  // "?" matches the blank after a short name
        {"*", 0x00, {"README"}},                // no extension
        {"*.*", 0x00, {"A.PRX", "A.TXT", "AB.TXT", "B.PRX", "OFFICE.PRX", "README"}},
        {"OFFICE.PRX", 0x00, {"OFFICE.PRX"}},
        {"O*X.PRX", 0x00, {"OFFICE.PRX"}},  // DOS ignores what follows a "*"
        {"*.PRX", 0x08, {"error 18"}},      // the volume label alone: there is none
        {"*.XYZ", 0x00, {"error 18"}},
        {"NONE.PRX", 0x00, {"error 2"}},
        {"SUB.PRX", 0x27, {"error 2"}},  // a directory is not a file
        {"SUB.PRX\\*.*", 0x10, {"error 3"}},
        {"..\\*.*", 0x00, {"error 3"}},
        {"D:*.*", 0x00, {"error 3"}},
        {"", 0x00, {"error 3"}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(search(c.pattern, c.attributes), c.expect)
            << c.pattern << " mask " << c.attributes;
}

TEST_F(Dos, SearchAreaLayout) {
    write_file("data.txt", "12345");
    write_file("locked.txt", "");
    ASSERT_EQ(chmod(path_of("locked.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(path_of("DIR").c_str(), 0700), 0);
    // The fields are local time, and tm_isdst = -1 lets mktime work out daylight saving, so the
    // expected DOS time holds in whatever time zone the test runs.
    struct tm when {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;  // March
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 30;
    // DOS stores seconds in units of two, so an odd value shows the rounding: 11 / 2 = 5 units,
    // read back as 10 seconds.
    when.tm_sec = 11;
    when.tm_isdst = -1;
    const time_t stamp = mktime(&when);
    const struct utimbuf times = {stamp, stamp};
    ASSERT_EQ(utime(path_of("data.txt").c_str(), &times), 0);

    use_dta();
    // A marker just past the 43-byte area, to catch a search that writes too far.
    machine::write_block(machine::linear(kDtaSegment, 43), "\xEE", 1);
    ASSERT_FALSE(call(0x4E, "DATA.TXT", 0x27).carry);
    const std::vector<uint8_t> area = dta();
    EXPECT_EQ(area[21], 0x20);                                    // archive
    // Hours sit above bit 11, minutes above bit 5 and two-second units below: 28672 + 960 + 5 =
    // 0x73C5, low byte first.
    EXPECT_EQ(area[22] | area[23] << 8, 14 << 11 | 30 << 5 | 5);  // 14:30:10
    // The year counts from 1980, so 2024 is 44, and unlike in struct tm the month starts at 1:
    // 22528 + 96 + 5 = 0x5865.
    EXPECT_EQ(area[24] | area[25] << 8, 44 << 9 | 3 << 5 | 5);    // 5 March 2024
    EXPECT_EQ(area[26] | area[27] << 8 | area[28] << 16 | area[29] << 24, 5);
    EXPECT_EQ(found(), "DATA.TXT");
    EXPECT_EQ(machine::peek_byte(machine::linear(kDtaSegment, 43)), 0xEE);  // 43 bytes, no more

    ASSERT_FALSE(call(0x4E, "LOCKED.TXT", 0x27).carry);
    EXPECT_EQ(dta()[21], 0x21);  // read-only and archive
    ASSERT_FALSE(call(0x4E, "DIR", 0x10).carry);
    // A directory carries its own bit alone, without the archive bit that the files above have.
    EXPECT_EQ(dta()[21], 0x10);
}

TEST_F(Dos, FindNextRefusesAnAreaFindFirstDidNotFill) {
    write_file("A.TXT", "");
    write_file("B.TXT", "");
    use_dta();
    ASSERT_FALSE(call(0x4E, "*.TXT").carry);
    std::vector<uint8_t> area = dta();
    // Flipping one bit is sure to change the byte, whatever it held. Find next must notice and end
    // the search rather than go on from a position it did not store.
    area[13] ^= 0x01;  // the position, tampered with
    machine::write_block(machine::linear(kDtaSegment, 0), area.data(), area.size());
    Regs r = call(0x4F);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 18);

    // An area of zeros stands for memory that no search has filled, and gets the same answer.
    const std::vector<uint8_t> zeros(43, 0);
    machine::write_block(machine::linear(kDtaSegment, 0), zeros.data(), zeros.size());
    r = call(0x4F);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 18);
}

TEST_F(Dos, TransferAreaDrivesAndDirectory) {
    Regs r = call(0x2F);
    EXPECT_EQ(r.es, 0x0FF0);  // the program segment prefix's, at start
    EXPECT_EQ(r.bx, 0x0080);
    use_dta();
    r = call(0x2F);
    EXPECT_EQ(r.es, kDtaSegment);
    EXPECT_EQ(r.bx, 0);

    // Functions 19h and 0Eh count drives from 0, so A: is 0 and C: is 2.
    EXPECT_EQ(call(0x19).al(), 2);  // C:
    Regs select;
    select.ax = 0x0E00;
    select.dx = 0;  // A: does nothing
    machine::int21_dos(select);
    EXPECT_FALSE(select.carry);
    EXPECT_EQ(call(0x19).al(), 2);

    // SUB really exists, so its refusal below shows that the root is the one directory allowed,
    // not that the name was missing.
    ASSERT_EQ(mkdir(path_of("SUB").c_str(), 0700), 0);
    for (const char* path : {"\\", "C:\\", "c:", ".", ".\\", "C:\\.", "C:."})
        EXPECT_FALSE(call(0x3B, path).carry) << path;
    for (const char* path : {"", "..", "C:\\..", "SUB", "C:\\SUB", "D:\\", "\\\\", "/", "C:\\ "}) {
        r = call(0x3B, path);
        EXPECT_TRUE(r.carry) << path;
        EXPECT_EQ(r.ax, 3) << path;
    }

    // Function 47h counts differently from 19h: 0 is the current drive and 1 is A:, so C: is 3.
    // Both values here must name the same root.
    for (uint8_t drive : {0, 3}) {
        // The filler shows how much is written: the answer for the root is a lone NUL, and the "#"
        // after it must survive.
        machine::write_block(machine::linear(kTextSegment, 0), "####", 4);
        Regs get;
        get.ax = 0x4700;
        get.dx = drive;
        get.ds = kTextSegment;
        get.si = 0;
        machine::int21_dos(get);
        EXPECT_FALSE(get.carry);
        EXPECT_EQ(machine::peek_byte(machine::linear(kTextSegment, 0)), 0) << "the root is \"\"";
        EXPECT_EQ(machine::peek_byte(machine::linear(kTextSegment, 1)), '#');
    }
    Regs other;
    other.ax = 0x4700;
    other.dx = 1;  // A:
    machine::int21_dos(other);
    EXPECT_TRUE(other.carry);
    EXPECT_EQ(other.ax, 15);

    r = call(0x99);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 1);
}

TEST_F(Dos, DeleteTakesTheStoreSideFilesAlong) {
    // The host names are in lower case while the delete asks in upper case, so the side files must
    // be found by the spelling on disk. The .NTE pair shares the stem and must stay.
    for (const char* name : {"clients.prx", "clients.prx-wal", "clients.prx-shm",
                             "clients.prx-journal", "CLIENTS.NTE", "CLIENTS.NTE-wal"})
        write_file(name, "x");
    EXPECT_FALSE(call(0x41, "CLIENTS.PRX").carry);
    for (const char* gone :
         {"clients.prx", "clients.prx-wal", "clients.prx-shm", "clients.prx-journal"})
        EXPECT_FALSE(file_present(gone)) << gone;
    EXPECT_TRUE(file_present("CLIENTS.NTE"));
    EXPECT_TRUE(file_present("CLIENTS.NTE-wal"));

    write_file("LOCKED.PRX", "x");
    write_file("LOCKED.PRX-wal", "x");
    ASSERT_EQ(chmod(path_of("LOCKED.PRX").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(path_of("ARCHIVE").c_str(), 0700), 0);
    struct Case {
        const char* name;
        uint16_t error;
    };
    // The codes are 2 for not found, 3 for a name DOS cannot accept here and 5 for access denied.
    // Delete takes no wildcards: "*.NTE" is refused although CLIENTS.NTE is there.
    constexpr Case kCases[] = {
        {"CLIENTS.PRX", 2},  // gone already
        {"LOCKED.PRX", 5},   // read-only: kept, with its journal
        {"ARCHIVE", 5},     {"..\\CLIENTS.NTE", 3}, {"*.NTE", 3},
    };
    for (const Case& c : kCases) {
        const Regs r = call(0x41, c.name);
        EXPECT_TRUE(r.carry) << c.name;
        EXPECT_EQ(r.ax, c.error) << c.name;
    }
    EXPECT_TRUE(file_present("LOCKED.PRX"));
    EXPECT_TRUE(file_present("LOCKED.PRX-wal"));
}

TEST_F(Dos, ConsoleInputGivesExtendedKeysInTwoReads) {
    machine::keyring_push('a', 0x1E);
    machine::keyring_push(0x00, 0x3B);  // F1
    machine::keyring_push(0xE0, 0x48);  // the grey Up key
    machine::keyring_push(0xE0, 0x00);  // alpha, typed as a character
    machine::keyring_push(0x0D, 0x1C);
    std::vector<int> got;
    // Function 07h hands out one byte per call. The five keys need 1 + 2 + 2 + 1 + 1 = 7 reads: F1
    // and Up give a 0 and then their scan code, while 0xE0 with scan code 0 is an ordinary
    // character.
    for (int i = 0; i < 7; ++i) got.push_back(call(0x07).al());
    EXPECT_EQ(got, (std::vector<int>{'a', 0, 0x3B, 0, 0x48, 0xE0, 0x0D}));
    EXPECT_TRUE(machine::keyring_empty());
}

// A store that keeps its files away from the program directory, as a database server does.
std::string g_store_directory;
// The argument is ignored, so g_store_directory must be set before the record manager asks for its
// store.
std::unique_ptr<keyed::KeyedStore> store_elsewhere(const std::string&) {
    return keyed::make_sqlite_store(g_store_directory);
}

TEST_F(Dos, KeyedFilesAreTheStoresWhereverItKeepsThem) {
    g_store_directory = path_of("store");
    ASSERT_EQ(mkdir(g_store_directory.c_str(), 0700), 0);
    record_manager_set_store(store_elsewhere);
    // The destructor also runs when an ASSERT leaves the test early, so the substitute store
    // cannot reach later tests.
    struct StoreBack {
        ~StoreBack() {
            record_manager_reset();
            record_manager_set_store(nullptr);
        }
    } store_back;
    // 8-byte records with one 4-byte key.
    uint8_t spec[32] = {8, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 3, 0};
    uint8_t block[kPositionBlockSize] = {};
    // The blank ends the name, as the record manager expects. The lower-case "a.nte" must still be
    // listed as A.NTE.
    for (const char* name : {"B.PRX ", "a.nte "}) {
        char key[16] = {};
        std::strcpy(key, name);
        uint16_t length = sizeof spec;
        ASSERT_EQ(record_call(kOpCreate, block, spec, length, key, 0), kStatusOk) << name;
    }
    // OLD.PRX lies in the program directory but not in the store, so search and delete must both
    // treat it as absent. A.TXT is no keyed file and is still looked up in the directory.
    write_file("OLD.PRX", "a list the store does not hold");
    write_file("A.TXT", "");

    // "*.*" merges both sources into one sorted list: A.NTE and B.PRX from the store, A.TXT from
    // the directory. The store's own directory shows up under mask 0x10, like any other.
    const struct {
        const char* pattern;
        uint16_t attributes;
        Names expect;
    } kCases[] = {
        {"*.PRX", 0x27, {"B.PRX"}},
        {"*.*", 0x00, {"A.NTE", "A.TXT", "B.PRX"}},
        {"*.*", 0x10, {"A.NTE", "A.TXT", "B.PRX", "STORE"}},
        {"OLD.PRX", 0x27, {"error 2"}},
        {"a.nte", 0x27, {"A.NTE"}},
    };
    for (const auto& c : kCases) EXPECT_EQ(search(c.pattern, c.attributes), c.expect) << c.pattern;

    EXPECT_FALSE(call(0x41, "B.PRX").carry);
    EXPECT_FALSE(file_present("lists/B.PRX"));
    // The delete must fail with 2 and leave the host file alone, because keyed names are the
    // store's to answer for.
    const Regs r = call(0x41, "OLD.PRX");
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 2);
    EXPECT_TRUE(file_present("OLD.PRX"));
    EXPECT_FALSE(call(0x41, "A.TXT").carry);
    EXPECT_FALSE(file_present("A.TXT"));
    EXPECT_EQ(search("*.*"), (Names{"A.NTE"}));

    // A null factory brings back the default store, which looks in the program directory. OLD.PRX
    // is listed again by its name, although its content is plain text.
    record_manager_set_store(nullptr);
    EXPECT_EQ(search("*.PRX"), (Names{"OLD.PRX"}));  // the SQLite store of the directory again
}

}  // namespace
