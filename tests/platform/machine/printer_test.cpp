// The printer ports: bytes to a spool file or a print command, the status byte for every way
// the target can fail, and INT 17h at its edges.
#include "platform/machine/printer.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/host/host_files.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/shell_command.h"
#include "support/machine_fixture.h"

using namespace machine;

namespace {

class Printer : public MachineFixture {
protected:
    void TearDown() override {
        printer_shutdown();
        host_file_calls_reset();
        printer_configure("");
        MachineFixture::TearDown();
    }
    static uint8_t send_all(const std::string& bytes) {
        uint8_t status = kPrinterReady;
        for (char c : bytes) status = printer_send(0, static_cast<uint8_t>(c));
        return status;
    }
    // A shell word for a path in the program directory.
    std::string quoted(const std::string& name) const { return "'" + path_of(name) + "'"; }
};

// A virtual clock for the printer's waits, set for the life of the object: the time moves on
// only when the printer waits, by the whole wait when the pipe cannot take bytes at once, so
// the 3 seconds a command may take no bytes and the wait for its exit take no real time.
class VirtualPrinterClock {
public:
    VirtualPrinterClock() { printer_set_clock(&kClock); }
    ~VirtualPrinterClock() { printer_set_clock(nullptr); }
    static int64_t elapsed_ms() { return now_; }

private:
    static int64_t now() { return now_; }
    static void wait_writable(int fd, int ms) {
        struct pollfd waiting = {fd, POLLOUT, 0};
        if (poll(&waiting, 1, 0) <= 0) now_ += ms;
    }
    static void pause(int ms) { now_ += ms; }
    static inline int64_t now_ = 0;
    static constexpr PrinterClock kClock = {now, wait_writable, pause};
};

std::string every_byte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST_F(Printer, BytesAreAppendedToTheFileAsSent) {
    write_file("LPT1.PRN", "earlier job|");
    printer_configure("");
    EXPECT_EQ(send_all(every_byte()), kPrinterReady);
    EXPECT_EQ(printer_query(0), kPrinterReady);
    printer_idle();
    EXPECT_EQ(read_file("LPT1.PRN"), "earlier job|" + every_byte());

    printer_configure(path_of("elsewhere.out"));
    send_all("A\r\n");
    printer_shutdown();
    EXPECT_EQ(read_file("elsewhere.out"), "A\r\n");
}

TEST_F(Printer, ACommandGetsExactlyTheBytesOnItsInputAndNoOtherDescriptor) {
    // A descriptor the program holds without close-on-exec must not reach the command.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    printer_configure("|cat > " + quoted("GOT.BIN") + " && ls /proc/self/fd > " +
                      quoted("FDS.TXT"));
    const std::string bytes = every_byte() + "'; touch " + quoted("PWNED") + "; $(false) `id`\n";
    EXPECT_EQ(send_all(bytes), kPrinterReady);
    EXPECT_EQ(printer_end_job(0, false), kPrinterReady);
    ::close(leaky);
    EXPECT_EQ(printer_query(0), kPrinterReady);
    EXPECT_EQ(read_file("GOT.BIN"), bytes);
    EXPECT_EQ(read_file("FDS.TXT"), "0\n1\n2\n3\n");  // 3 is the directory ls reads
    EXPECT_FALSE(file_present("PWNED"));
}

TEST_F(Printer, ACommandStartsWithTheDefaultSignalsWhateverTheProgramIgnoresOrBlocks) {
    struct sigaction ignore {
    }, old_term{}, old_hup{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &old_term), 0);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &old_hup), 0);
    sigset_t usr1, old_mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &usr1, &old_mask), 0);
    printer_configure("|cat > /dev/null; grep -E '^Sig(Blk|Ign)' /proc/self/status > " +
                      quoted("SIGNALS.TXT"));
    send_all("label");
    printer_shutdown();
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    const std::string status = read_file("SIGNALS.TXT");
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    ASSERT_EQ(std::sscanf(status.c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2)
        << status;
    EXPECT_EQ(blocked, 0u);
    // The C library keeps its own two signals (32 and 33, below the first real-time signal a
    // program may use) ignored in a spawned command; every other signal is at its default.
    EXPECT_EQ(ignored & ~(1ull << 31 | 1ull << 32), 0u) << status;
}

TEST_F(Printer, EachJobRunsTheCommandOnce) {
    printer_configure("|{ cat; echo '|'; } >> " + quoted("JOBS.TXT"));
    send_all("one");
    printer_idle();  // a key wait inside the job (a question): the job goes on
    send_all(" more");
    EXPECT_EQ(printer_end_job(0, false), kPrinterReady);
    EXPECT_EQ(printer_end_job(0, false), kPrinterReady);  // nothing printed: no job
    send_all("two");
    printer_end_job(0, false);
    // The end of a job waits for its command: the file is whole when the job has ended.
    EXPECT_EQ(read_file("JOBS.TXT"), "one more|\ntwo|\n");
}

TEST_F(Printer, ACommandThatFailsIsToldForItsOwnJobWithTheFirstLineOfItsErrors) {
    using Kind = PrintCommandFailure::Kind;
    struct Case {
        const char* command;
        size_t bytes;
        Kind kind;
        int code;
        const char* error_line;
    };
    const Case cases[] = {
        {"|cat > /dev/null; exit 3", 10, Kind::kExited, 3, ""},
        {"|false", 10, Kind::kExited, 1, ""},
        {"|cat > /dev/null; echo 'lp: Error - no default destination available.' >&2; "
         "echo second >&2; exit 1",
         10, Kind::kExited, 1, "lp: Error - no default destination available."},
        {"|nosuchcommand-penroster -o raw", 10, Kind::kExited, 127,
         "sh: 1: nosuchcommand-penroster: not found"},
        {"|cat > /dev/null; kill -9 $$", 10, Kind::kSignalled, 9, ""},
        // UTF-8 on its standard error comes in code page 437; a tab becomes a blank.
        {"|cat > /dev/null; printf 'M\303\274ller:\tcaf\303\251 \342\202\254\n' >&2; exit 2", 10,
         Kind::kExited, 2, "M\x81ller: caf\x82 ?"},
        // A command that ends well but leaves most of the job unread.
        {"|exit 0", 200000, Kind::kStoppedReading, 0, ""},
        {"|", 10, Kind::kCouldNotStart, ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        printer_configure(c.command);
        send_all(std::string(c.bytes, 'x'));
        // Told either while the job runs (a status read) or at its end, never later.
        PrintCommandFailure failure;
        bool told = false;
        if (printer_query(0) != kPrinterReady) told = printer_job_failure(0, failure);
        if (!told) {
            EXPECT_EQ(printer_drain(0) == kPrinterReady, c.kind != Kind::kStoppedReading);
            EXPECT_EQ(printer_end_job(0, false), kPrinterIoError);
            told = printer_job_failure(0, failure);
        }
        ASSERT_TRUE(told);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.error_line, c.error_line);
        EXPECT_FALSE(printer_job_failure(0, failure));  // told once
        printer_end_job(0, true);
        EXPECT_EQ(printer_query(0), kPrinterReady);  // the next job starts afresh
    }

    // A job that ends well tells nothing; one cut short tells nothing of its command either.
    printer_configure("|cat > /dev/null");
    send_all("label");
    EXPECT_EQ(printer_drain(0), kPrinterReady);
    EXPECT_EQ(printer_end_job(0, false), kPrinterReady);
    printer_configure("|cat > /dev/null; exit 4");
    send_all("label");
    EXPECT_EQ(printer_end_job(0, true), kPrinterReady);
    PrintCommandFailure none;
    EXPECT_FALSE(printer_job_failure(0, none));
    EXPECT_EQ(printer_query(0), kPrinterReady);
}

TEST_F(Printer, ACommandDoesNotSeeTheListServersConnectionStringOrPassword) {
    setenv("PENROSTER_STORE", "postgresql://office:secret@server/lists", 1);
    setenv("PGPASSWORD", "secret", 1);
    setenv("PENROSTER_PRINT_QUEUE", "labels", 1);
    printer_configure("|cat > /dev/null; env > " + quoted("ENV.TXT"));
    send_all("label");
    printer_end_job(0, false);
    unsetenv("PENROSTER_STORE");
    unsetenv("PGPASSWORD");
    unsetenv("PENROSTER_PRINT_QUEUE");
    const std::string environment = read_file("ENV.TXT");
    EXPECT_EQ(environment.find("secret"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("PENROSTER_STORE"), std::string::npos);
    EXPECT_EQ(environment.find("PGPASSWORD"), std::string::npos);
    EXPECT_NE(environment.find("PENROSTER_PRINT_QUEUE=labels\n"), std::string::npos);
    EXPECT_NE(environment.find("PATH="), std::string::npos);
}

// The sheet printer's command is started by the same piece, with the same environment.
TEST_F(Printer, TheSheetPrintersCommandDoesNotSeeThemEither) {
    setenv("PENROSTER_STORE", "postgresql://office:secret@server/lists", 1);
    setenv("PGPASSWORD", "secret", 1);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    const pid_t pid = shell_command_start("env > " + quoted("ENV.TXT"), input);
    ::close(input);
    unsetenv("PENROSTER_STORE");
    unsetenv("PGPASSWORD");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(shell_command_wait(pid, 10000), 1);
    const std::string environment = read_file("ENV.TXT");
    EXPECT_EQ(environment.find("secret"), std::string::npos) << environment;
    EXPECT_NE(environment.find("PATH="), std::string::npos);
}

TEST_F(Printer, AKeyTypedWhileACommandTakesItsBytesSlowlyIsSeenAtOnceAndNoByteIsLost) {
    // The command reads nothing for a second: the pipe fills. With a key waiting (Esc to stop
    // the job), the bytes that still fit are held and the sends return at once, ready; without
    // the key the sends would wait the time-out out and answer 01h.
    printer_configure("|sleep 1; cat > " + quoted("SLOW.PRN"));
    ASSERT_TRUE(keyboard_type(27, 0x01));
    const std::string bytes(100000, 'x');
    EXPECT_EQ(send_all(bytes), kPrinterReady);
    EXPECT_EQ(printer_query(0), kPrinterReady);
    EXPECT_FALSE(keyring_empty());  // the key is still there for the job to read
    // The job waits for the answer to "Stop Printing ? ": a look at the full pipe then is no
    // time-out either.
    printer_idle();
    EXPECT_EQ(printer_query(0), kPrinterReady);
    // Once the command reads, every byte held reaches it.
    EXPECT_EQ(printer_drain(0), kPrinterReady);
    EXPECT_EQ(printer_end_job(0, false), kPrinterReady);
    EXPECT_EQ(read_file("SLOW.PRN"), bytes);
}

TEST_F(Printer, AFileWithoutWritePermissionIsNotReadyWhoeverRunsTheProgram) {
    write_file("LPT1.PRN", "kept");
    ASSERT_EQ(chmod(path_of("LPT1.PRN").c_str(), 0444), 0);
    printer_configure("");
    EXPECT_EQ(printer_query(0), kPrinterIoError);
    EXPECT_EQ(send_all("lost"), kPrinterIoError);
    printer_shutdown();
    EXPECT_EQ(read_file("LPT1.PRN"), "kept");
    ASSERT_EQ(chmod(path_of("LPT1.PRN").c_str(), 0644), 0);
    EXPECT_EQ(printer_query(0), kPrinterReady);  // writable again: asked again, it opens
}

TEST_F(Printer, ACommandThatStopsReadingIsATimeOutAndIsLetGoWithItsInputClosed) {
    // The command reads nothing until the test says GO: the pipe fills, and after 3 seconds of
    // the printer's clock taking no bytes it is a time-out.
    VirtualPrinterClock clock;
    printer_configure("|while [ ! -e " + quoted("GO") + " ]; do sleep 0.01; done; " +
                      "cat > /dev/null; touch " + quoted("DONE"));
    const int64_t start = clock.elapsed_ms();
    EXPECT_EQ(send_all(std::string(200000, 'x')), kPrinterTimeout);
    EXPECT_GE(clock.elapsed_ms() - start, 3000);
    printer_shutdown();  // waits under a second for its exit, then lets it go
    EXPECT_LT(clock.elapsed_ms() - start, 3000 + 3000 + 1000);
    EXPECT_FALSE(file_present("DONE"));  // let go while it still waits
    // Its input was closed when it was let go: once it reads, it sees the end and finishes.
    write_file("GO", "");
    for (int i = 0; i < 1000 && !file_present("DONE"); ++i) usleep(10 * 1000);
    EXPECT_TRUE(file_present("DONE"));
}

TEST_F(Printer, AFifoWhoseReaderStopsReadingIsATimeOutAndNeverHoldsTheProgram) {
    VirtualPrinterClock clock;
    const std::string fifo = path_of("PRINTER.FIFO");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    printer_configure(fifo);
    EXPECT_EQ(printer_query(0), kPrinterIoError);  // nobody reads it: off line

    // A reader that opens it and never reads: the pipe fills, the printer times out.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(printer_query(0), kPrinterReady);
    const int64_t start = clock.elapsed_ms();
    EXPECT_EQ(send_all(std::string(200000, 'x')), kPrinterTimeout);
    EXPECT_GE(clock.elapsed_ms() - start, 3000);  // after 3 seconds of taking no bytes

    // It reads again: what the printer held goes out, in order, and it is ready.
    std::string got;
    char buffer[65536];
    for (int i = 0; i < 100 && printer_query(0) != kPrinterReady; ++i) {
        ssize_t n;
        while ((n = read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
    }
    EXPECT_EQ(printer_query(0), kPrinterReady);

    // The reader goes away: an I/O error, and a new reader gets the bytes sent after that.
    close(reader);
    EXPECT_EQ(send_all(std::string(8192, 'y')), kPrinterIoError);
    const int again = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(again, 0);
    EXPECT_EQ(printer_query(0), kPrinterReady);
    send_all("z");
    printer_idle();
    std::string after;
    ssize_t n;
    while ((n = read(again, buffer, sizeof buffer)) > 0) after.append(buffer, size_t(n));
    close(again);
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(after, std::string(4096, 'y') + "z");  // held through the fault, then sent
}

TEST_F(Printer, ATargetThatCannotBeOpenedIsAnIoErrorUntilItCan) {
    for (const std::string& target : {std::string("/nonexistent-penroster/LPT1.PRN"), dir_}) {
        printer_configure(target);
        EXPECT_EQ(printer_send(0, 'x'), kPrinterIoError) << target;
        EXPECT_EQ(printer_query(0), kPrinterIoError) << target;
    }
    printer_configure(path_of("SPOOL/OUT.PRN"));
    EXPECT_EQ(printer_query(0), kPrinterIoError);
    ASSERT_EQ(mkdir(path_of("SPOOL").c_str(), 0700), 0);
    EXPECT_EQ(printer_query(0), kPrinterReady);  // asked again, it opens
    send_all("ok");
    printer_shutdown();
    EXPECT_EQ(read_file("SPOOL/OUT.PRN"), "ok");
}

int g_write_error = 0;
ssize_t failing_write(int, const void*, size_t) {
    errno = g_write_error;
    return -1;
}

TEST_F(Printer, AFullDiskIsOutOfPaperAndKeepsTheBytes) {
    struct Case {
        int error;
        uint8_t status;
    };
    constexpr Case kCases[] = {
        {ENOSPC, kPrinterOutOfPaper}, {EDQUOT, kPrinterOutOfPaper}, {EIO, kPrinterIoError}};
    for (const Case& c : kCases) {
        unlink(path_of("LPT1.PRN").c_str());
        printer_configure("");
        g_write_error = c.error;
        host_file_calls().write = failing_write;
        EXPECT_EQ(send_all("abc"), kPrinterReady);  // held, not yet written
        EXPECT_EQ(printer_query(0), c.status) << c.error;
        EXPECT_EQ(printer_send(0, 'd'), c.status) << c.error;
        host_file_calls_reset();
        EXPECT_EQ(printer_query(0), kPrinterReady) << c.error;  // room again: the bytes go out
        printer_shutdown();
        EXPECT_EQ(read_file("LPT1.PRN"), "abcd") << c.error;
    }
}

TEST_F(Printer, AFullTmpfsIsOutOfPaper) {
    const std::string mount_point = path_of("SMALL");
    ASSERT_EQ(mkdir(mount_point.c_str(), 0700), 0);
    if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    printer_configure(mount_point + "/LPT1.PRN");
    EXPECT_EQ(send_all(std::string(64 * 1024, 'x')), kPrinterOutOfPaper);
    EXPECT_EQ(printer_query(0), kPrinterOutOfPaper);
    printer_shutdown();
    umount2(mount_point.c_str(), MNT_DETACH);
}

TEST_F(Printer, ADeviceWithNoRoomIsOutOfPaper) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    printer_configure("/dev/full");
    EXPECT_EQ(send_all(std::string(8192, 'x')), kPrinterOutOfPaper);
    EXPECT_EQ(printer_query(0), kPrinterOutOfPaper);
}

TEST_F(Printer, PortsOneAndTwoAreOffLineAndThereIsNoFourth) {
    printer_configure("");
    constexpr uint8_t kNotReady = 0x29;  // time-out, I/O error, out of paper
    for (int port : {1, 2}) {
        EXPECT_NE(printer_send(port, 'x') & kNotReady, 0) << port;
        EXPECT_NE(printer_query(port) & kNotReady, 0) << port;
    }

    Regs r;
    r.ax = 0x0041;  // AH = 00h: send "A"
    r.dx = 0;
    int17_printer(r);
    EXPECT_EQ(r.ah(), kPrinterReady);
    EXPECT_EQ(r.al(), 'A');
    r.ax = 0x0200;
    int17_printer(r);
    EXPECT_EQ(r.ah(), kPrinterReady);

    Regs none;
    none.ax = 0x0042;
    none.dx = 3;
    int17_printer(none);
    EXPECT_EQ(none.ax, 0x0042);  // no such port: nothing answers
    printer_shutdown();
    EXPECT_EQ(read_file("LPT1.PRN"), "A");
}

}  // namespace
