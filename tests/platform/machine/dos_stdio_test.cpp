// Standard-library streams on DOS names: DOS text mode both ways, names, and the replacement
// writer that never leaves a half-written file, follows a symbolic link to the file it replaces
// and removes what a killed writer left.
#include "platform/machine/dos_stdio.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/host/host_faults.h"
#include "platform/host/host_files.h"
#include "support/machine_fixture.h"

namespace {

class DosStdio : public MachineFixture {
protected:
    void TearDown() override {
        machine::host_fault_clear();
        machine::host_file_calls_reset();
        MachineFixture::TearDown();
    }
    // Everything a text-mode reader gets from a file holding `bytes`.
    std::string read_text(const std::string& bytes) {
        write_file("IN.TXT", bytes);
        FILE* f = dos::dos_fopen("IN.TXT", "r");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return "";
        std::string got;
        for (int c; (c = std::fgetc(f)) != EOF;) got.push_back(static_cast<char>(c));
        std::fclose(f);
        return got;
    }
    std::set<std::string> directory() const {
        std::set<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(d);
        return names;
    }
    // Writes PRX.CFG through the replacement writer; the commit's result.
    int replace_config(const std::string& text) {
        FILE* f = dos::dos_fopen_replacement("PRX.CFG");
        if (f == nullptr) return -2;
        std::fputs(text.c_str(), f);
        return dos::dos_fcommit(f, "PRX.CFG");
    }
};

TEST_F(DosStdio, TextModeReadsDosLineEnds) {
    struct Case {
        std::string bytes, text;
    };
    const std::string before_boundary(4095, 'x');  // the CR is the last byte of a read
    const Case kCases[] = {
        {"one\r\ntwo\r\n", "one\ntwo\n"},
        {"unix\nlines\n", "unix\nlines\n"},
        {"lone\rCR", "lone\rCR"},
        {"\r\r\n", "\r\n"},
        {"ends in CR\r", "ends in CR\r"},
        {"data\x1A"
         "after the end\r\n",
         "data"},
        {"\x1A", ""},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {before_boundary + "\r\nnext", before_boundary + "\nnext"},
        {before_boundary + "\rnext", before_boundary + "\rnext"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(read_text(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

TEST_F(DosStdio, TextModeWritesCrLfAndBinaryWritesBytes) {
    FILE* f = dos::dos_fopen("out.txt", "w");  // created in upper case
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n%d %d \n", "Acme", 1, 5);
    std::fputc('\r', f);
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(read_file("OUT.TXT"), "Acme\r\n1 5 \r\n\r");
    EXPECT_FALSE(file_present("out.txt"));

    f = dos::dos_fopen("Out.Txt", "a");  // found whatever its case
    ASSERT_NE(f, nullptr);
    std::fputs("more\n", f);
    EXPECT_EQ(std::ftell(f), 16);  // the end, a CR LF counting once
    std::fclose(f);
    EXPECT_EQ(read_file("OUT.TXT"), "Acme\r\n1 5 \r\n\rmore\r\n");

    f = dos::dos_fopen("RAW.BIN", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("a\nb\x1A\r", 1, 5, f);
    std::fclose(f);
    EXPECT_EQ(read_file("RAW.BIN"), "a\nb\x1A\r");
    f = dos::dos_fopen("RAW.BIN", "rb");
    ASSERT_NE(f, nullptr);
    char back[8] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, f), 5u);
    std::fclose(f);
    EXPECT_EQ(std::string(back, 5), "a\nb\x1A\r");
}

TEST_F(DosStdio, PositionsCountLinesAsTheProgramSeesThem) {
    FILE* f = dos::dos_fopen("LIST.TXT", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("first\nsecond\n", f);
    EXPECT_EQ(std::ftell(f), 13);
    std::fclose(f);
    write_file("LIST.TXT", read_file("LIST.TXT") +
                               "\x1A"
                               "tail\r\n");

    f = dos::dos_fopen("list.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\n");
    const long second = std::ftell(f);
    EXPECT_EQ(second, 6);
    ASSERT_EQ(std::fscanf(f, "%6s", line), 1);
    EXPECT_STREQ(line, "second");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "\n");
    EXPECT_EQ(std::fgets(line, sizeof line, f), nullptr);  // the 1Ah ends the data
    EXPECT_TRUE(std::feof(f));

    ASSERT_EQ(std::fseek(f, second, SEEK_SET), 0);  // back where ftell said
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "second\n");
    ASSERT_EQ(std::fseek(f, 14, SEEK_SET), 0);  // past the 1Ah, the rest reads on
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "tail\n");
    std::rewind(f);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\n");
    std::fclose(f);

    // Long files: positions past the stream's buffer land exactly too.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
    f = dos::dos_fopen("LONG.TXT", "w+");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    const size_t at = text.find("line 2500\n");
    ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "line 2500\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), static_cast<long>(text.size()));
    std::fclose(f);
}

TEST_F(DosStdio, NamesDosWouldRefuse) {
    ASSERT_EQ(mkdir(path_of("ARCHIVE").c_str(), 0700), 0);
    struct Case {
        const char* name;
        const char* mode;
        int error;
    };
    constexpr Case kCases[] = {
        {"../OUT.TXT", "w", ENOENT},      {"SUB/OUT.TXT", "w", ENOENT},
        {"TOOLONGNAME.TXT", "w", ENOENT}, {"MISSING.TXT", "r", ENOENT},
        {"ARCHIVE", "r", EACCES},         {"OK.TXT", "q", EINVAL},
        {"OK.TXT", "rw", EINVAL},
    };
    for (const Case& c : kCases) {
        errno = 0;
        EXPECT_EQ(dos::dos_fopen(c.name, c.mode), nullptr) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    EXPECT_EQ(directory(), (std::set<std::string>{"ARCHIVE"}));
}

TEST_F(DosStdio, ReplacementWriterCommitsWhole) {
    write_file("prx.cfg", "old\r\n");
    ASSERT_EQ(chmod(path_of("prx.cfg").c_str(), 0640), 0);
    EXPECT_EQ(replace_config("new\n"), 0);
    EXPECT_EQ(read_file("prx.cfg"), "new\r\n");  // the existing file, under its own name
    EXPECT_EQ(directory(), (std::set<std::string>{"prx.cfg"}));
    struct stat st {};
    ASSERT_EQ(stat(path_of("prx.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Each host call that can fail on the way keeps the old file and leaves no temporary behind.
int g_writes_left = 0;
ssize_t write_then_disk_full(int fd, const void* buffer, size_t count) {
    if (g_writes_left-- > 0) return ::write(fd, buffer, count);
    errno = ENOSPC;
    return -1;
}
void disk_full_after(int writes) {
    g_writes_left = writes;
    machine::host_file_calls().write = write_then_disk_full;
}
int fsync_fails(int) {
    errno = EIO;
    return -1;
}
int rename_fails(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

TEST_F(DosStdio, AFailedReplacementKeepsTheOldFile) {
    const std::string old_text = "old settings\r\n";
    const std::string big(100000, 'z');  // more than one stream buffer
    struct Case {
        const char* what;
        void (*arm)();
        const std::string* text;
        int error;  // errno after the failed commit: what the caller shows (a full disk or not)
    };
    const std::string small = "new\n";
    const Case kCases[] = {
        {"disk full at once", [] { disk_full_after(0); }, &small, ENOSPC},
        {"disk full midway", [] { disk_full_after(1); }, &big, ENOSPC},
        {"fsync fails", [] { machine::host_file_calls().fsync = fsync_fails; }, &small, EIO},
        {"rename fails", [] { machine::host_file_calls().rename = rename_fails; }, &small, EXDEV},
    };
    for (const Case& c : kCases) {
        write_file("PRX.CFG", old_text);
        c.arm();
        EXPECT_EQ(replace_config(*c.text), -1) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
        machine::host_file_calls_reset();
        EXPECT_EQ(read_file("PRX.CFG"), old_text) << c.what;
        EXPECT_EQ(directory(), (std::set<std::string>{"PRX.CFG"})) << c.what;
    }

    // Abandoned without a commit: the old file stays.
    FILE* f = dos::dos_fopen_replacement("PRX.CFG");
    ASSERT_NE(f, nullptr);
    std::fputs("half", f);
    std::fclose(f);
    EXPECT_EQ(read_file("PRX.CFG"), old_text);
    EXPECT_EQ(directory(), (std::set<std::string>{"PRX.CFG"}));

    // A read-only file is not replaced; neither is a directory.
    ASSERT_EQ(chmod(path_of("PRX.CFG").c_str(), 0444), 0);
    EXPECT_EQ(dos::dos_fopen_replacement("PRX.CFG"), nullptr);
    EXPECT_EQ(errno, EACCES);
    ASSERT_EQ(mkdir(path_of("OLD.CFG").c_str(), 0700), 0);
    EXPECT_EQ(dos::dos_fopen_replacement("OLD.CFG"), nullptr);
    EXPECT_EQ(dos::dos_fopen_replacement("../PRX.CFG"), nullptr);
}

// A text replacement writes each line end as CR LF; a binary one writes the bytes as they are;
// no other mode opens one.
TEST_F(DosStdio, ReplacementModes) {
    struct Case {
        const char* mode;
        std::string written;  // the file's bytes
    };
    const std::string bytes("a\r\nb\nc\x1A");
    const Case cases[] = {{"w", "a\r\r\nb\r\nc\x1A"}, {"wb", bytes}};
    for (const Case& c : cases) {
        FILE* f = dos::dos_fopen_replacement("OUT.TXT", c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        ASSERT_EQ(dos::dos_fcommit(f, "OUT.TXT"), 0) << c.mode;
        EXPECT_EQ(read_file("OUT.TXT"), c.written) << c.mode;
    }
    for (const char* mode : {"r", "a", "w+", "wt+", "", "x"}) {
        errno = 0;
        EXPECT_EQ(dos::dos_fopen_replacement("OUT.TXT", mode), nullptr) << mode;
        EXPECT_EQ(errno, EINVAL) << mode;
    }
    EXPECT_EQ(dos::dos_fopen_replacement("OUT.TXT", nullptr), nullptr);
    EXPECT_EQ(directory(), (std::set<std::string>{"OUT.TXT"}));
}

// The reads of a stream go through the failure seam: a read the host refuses is a stream
// error, in text and in binary mode, and the bytes before it were handed out.
TEST_F(DosStdio, AFailedReadIsAStreamError) {
    write_file("IN.TXT", std::string(10000, 'x'));
    for (const char* mode : {"r", "rb"}) {
        machine::HostFault plan;
        plan.kinds = machine::kCallRead;
        plan.nth = 2;  // the first 4 KB come, the next read fails
        plan.error = EIO;
        machine::host_fault_set(plan);
        FILE* f = dos::dos_fopen("IN.TXT", mode);
        ASSERT_NE(f, nullptr) << mode;
        std::setvbuf(f, nullptr, _IONBF, 0);
        char buffer[10000];
        const size_t got = std::fread(buffer, 1, sizeof buffer, f);
        EXPECT_TRUE(std::ferror(f)) << mode;
        EXPECT_LT(got, sizeof buffer) << mode;
        EXPECT_EQ(machine::host_fault_failures(), 1) << mode;
        std::fclose(f);
        machine::host_fault_clear();
    }
}

}  // namespace

namespace {

// A process that has ended (its pid reaped), or one that runs until killed.
pid_t ended_process() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST_F(DosStdio, TemporariesOfKilledProcessesAreRemoved) {
    const pid_t gone = ended_process();
    const pid_t running = fork();
    if (running == 0) {
        pause();
        _exit(0);
    }
    const std::string dead_out = ".OUT.DEL." + std::to_string(gone) + ".1";
    const std::string dead_cfg = ".PRX.CFG." + std::to_string(gone) + ".3";
    const std::string live_out = ".OUT.DEL." + std::to_string(running) + ".1";
    for (const std::string& name : {dead_out, dead_cfg, live_out, std::string(".notes")})
        write_file(name, "part of a file");
    // A later replacement of OUT.DEL removes the dead process's temporary of it.
    FILE* f = dos::dos_fopen_replacement("OUT.DEL", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new\r\n", f);
    ASSERT_EQ(dos::dos_fcommit(f, "OUT.DEL"), 0);
    EXPECT_EQ(directory(), (std::set<std::string>{"OUT.DEL", dead_cfg, live_out, ".notes"}));
    // The start removes every dead process's temporary; the running one's stays.
    dos::remove_abandoned_temporaries();
    EXPECT_EQ(directory(), (std::set<std::string>{"OUT.DEL", live_out, ".notes"}));
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
}

// A replacement of a symbolic link is written beside the file the link leads to and takes
// that file's place; the link stays a link. A link that leads to no file is refused, as DOS
// could not open it.
TEST_F(DosStdio, AReplacementOfALinkReplacesItsTarget) {
    ASSERT_EQ(mkdir(path_of("elsewhere").c_str(), 0755), 0);
    write_file("elsewhere/TARGET.DEL", "old\r\n");
    ASSERT_EQ(chmod(path_of("elsewhere/TARGET.DEL").c_str(), 0640), 0);
    ASSERT_EQ(symlink("elsewhere/TARGET.DEL", path_of("OUT.DEL").c_str()), 0);
    ASSERT_EQ(symlink(path_of("elsewhere/NEW.DEL").c_str(), path_of("FRESH.DEL").c_str()), 0);
    FILE* f = dos::dos_fopen_replacement("OUT.DEL", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new\r\n", f);
    ASSERT_EQ(dos::dos_fcommit(f, "OUT.DEL"), 0);
    struct stat st {};
    ASSERT_EQ(lstat(path_of("OUT.DEL").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file("elsewhere/TARGET.DEL"), "new\r\n");
    EXPECT_EQ(dos::dos_fopen_replacement("FRESH.DEL", "wb"), nullptr);
    ASSERT_EQ(lstat(path_of("FRESH.DEL").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path_of("elsewhere/TARGET.DEL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(directory(), (std::set<std::string>{"OUT.DEL", "FRESH.DEL", "elsewhere"}));
    DIR* d = opendir(path_of("elsewhere").c_str());
    int entries = 0;
    while (const dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);  // TARGET.DEL, no temporary
}

}  // namespace
