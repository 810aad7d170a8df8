// The query mode over real list files: what a script gets on standard output and standard
// error, byte for byte, and the exit status; and that the list and its directory are left as
// they were, also while a writer in another process holds the list.
#include "shell/query_mode.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "lists/list_builder.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "settings/config.h"
#include "shell/command_line.h"
#include "support/child_run.h"
#include "support/machine_fixture.h"
#include "support/read_only_mount.h"

namespace {

const Contact kPeople[] = {
    {"Smith", "Anna", "Acme Tools", "12 Main St", "", "New York", "NY", "10001-", "(212) 555-0101",
     "", "", "", "K100"},
    {"Smythe", "Bob", "", "", "", "Albany", "NY", "12201-", "(212) 555-0102"},
    {"M\x81ller", "J\x81rgen",
     "\x8E"
     "rzte Verband",
     "", "", "Toronto", "ON", "M5V-2T6", "", "", "", "", "MU1"},
    {"Acme", "Carl", "Zenith Ltd", "", "", "Boston", "MA", "02101-", "", "", "", "", "K200"},
    {"Jones", "Dana", "Acme Tools", "", "", "Boston", "MA", "02102-1234", "(617) 555-0199", "", "",
     "", "SMI"},
    {"Brown", "Eve", "Northern Lights Supply", "", "", "Duluth", "MN", "55801-"},
    {"Brown", "Fay", "Northern Lights Studio", "", "", "Duluth", "MN", "55802-", "", "", "", "",
     "K101"},
    {"Smith", "Gus", "", "9 Elm Rd", "", "Newark", "NJ", "07101-"},
    {"Kline", "Kim", "Kline & Sons", "", "", "Troy", "NY", "12180-", "", "", "", "", "KLINE"},
};

// NAME.PRX with its header record and the people, closed again.
void make_list(const char* name) {
    std::vector<std::vector<uint8_t>> records;
    for (const Contact& p : kPeople) records.push_back(contact_record(p));
    make_list_of(name, "Query test list", records);
}

// The two streams are kept apart, so a message that lands on the wrong one fails the comparison.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Rewinds first, because the writer left the position at the end. The file is closed here, so the
// caller's pointer is dead afterwards, and a file from tmpfile disappears with it.
std::string contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Runs the command line `args` (after the program name) as main runs a query.
Result query(std::vector<const char*> args, const std::string& home_error = "") {
    // The vector is a copy, so putting the program name in front does not touch the caller's
    // arguments; the address test runs the same vector several times.
    args.insert(args.begin(), "penroster");
    const CommandLine line = parse_command_line(static_cast<int>(args.size()), args.data());
    // An ASSERT cannot be used in a function that returns a value, so after a wrong parse the
    // query still runs and its result is compared as well.
    EXPECT_EQ(line.action, CommandAction::kQuery) << line.error;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run_query(line, home_error, out, err);
    return {status, contents(out), contents(err)};
}

// A file that cannot be opened gives empty text, the same as an empty file.
std::string read_host_file(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) text = contents(f);
    return text;
}

// Name, size and modification time of every file of the directory.
std::map<std::string, std::string> directory_state(const std::string& dir) {
    // The map orders the entries by name, so two states compare equal whatever order readdir
    // returns them in.
    std::map<std::string, std::string> state;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat st {};
            const std::string name = e->d_name;
            if (name == "." || name == ".." || stat((dir + "/" + name).c_str(), &st) != 0) continue;
            // The nanoseconds are kept so that a rewrite of the same size within the same second
            // still shows.
            state[name] = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                          "." + std::to_string(st.st_mtim.tv_nsec);
        }
        closedir(d);
    }
    return state;
}

// Opens CLIENTS on `list` and adds Smitty Ida in a transaction left open: a run holding the
// list with a change it has not committed.
void hold_with_a_change(ListFile& list) {
    ASSERT_EQ(list.open(1), 0);
    std::vector<uint8_t> pending =
        contact_record({"Smitty", "Ida", "", "", "", "Salem", "OR", "97302-"});
    ASSERT_EQ(list.call(kOpBeginTransaction, nullptr), 0);
    ASSERT_EQ(list.call(kOpInsert, pending.data()), 0);
}

// The heading is printed for status 0 and for status 1, where nothing matched, but not when the
// list cannot be read. Key is no column, so a contact found by its Key shows no sign of why it is
// there.
const char kHeading[] = "Last\tFirst\tCompany\tPhone #1\tCity\tState\tZip\n";
const char kSmithAnna[] = "Smith\tAnna\tAcme Tools\t(212) 555-0101\tNew York\tNY\t10001-\n";
// An empty field keeps its tab: with no Company and no Phone #1, three tabs stand between Gus and
// Newark.
const char kSmithGus[] = "Smith\tGus\t\t\tNewark\tNJ\t07101-\n";
const char kSmythe[] = "Smythe\tBob\t\t(212) 555-0102\tAlbany\tNY\t12201-\n";
const char kJones[] = "Jones\tDana\tAcme Tools\t(617) 555-0199\tBoston\tMA\t02102-1234\n";
const char kAcme[] = "Acme\tCarl\tZenith Ltd\t\tBoston\tMA\t02101-\n";
// The record holds 81h and 8Eh; the output must hold the UTF-8 pairs C3h BCh and C3h 84h.
const char kMuller[] = "Müller\tJürgen\tÄrzte Verband\t\tToronto\tON\tM5V-2T6\n";
const char kBrownEve[] = "Brown\tEve\tNorthern Lights Supply\t\tDuluth\tMN\t55801-\n";
const char kBrownFay[] = "Brown\tFay\tNorthern Lights Studio\t\tDuluth\tMN\t55802-\n";
const char kKline[] = "Kline\tKim\tKline & Sons\t\tTroy\tNY\t12180-\n";

class QueryModeTest : public MachineFixture {
protected:
    // The resets come before the base fixture's own teardown, so nothing of the list or the
    // settings is carried into the next test.
    void TearDown() override {
        record_manager_reset();
        program_state_reset();
        MachineFixture::TearDown();
    }
};

struct QueryCase {
    const char* name;
    std::vector<const char*> args;
    int status;
    std::string out;
    std::string err;
};

TEST_F(QueryModeTest, CasesGiveTheirOutputByteForByte) {
    make_list("CLIENTS");
    write_file("BROKEN.PRX", std::string("SQLite format 3") + std::string(2000, '\x5a'));
    write_file("EMPTY.PRX", "");
    ASSERT_EQ(mkdir(path_of("FOLDER.PRX").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(path_of("PIPE.PRX").c_str(), 0600), 0);
    const std::string h = kHeading;
    const std::vector<QueryCase> cases = {
        // Last, then Company and Key matches, sorted by Last; contacts of one Last name in
        // the order they were added; Jones (Key SMI) found once.
        {"prefix of Last and of Key",
         {"--query", "Sm", "CLIENTS"},
         0,
         h + kJones + kSmithAnna + kSmithGus + kSmythe,
         ""},
        {"prefix of Company",
         {"--query", "Acme", "CLIENTS"},
         0,
         h + kAcme + kJones + kSmithAnna,
         ""},
        {"prefix of Key", {"--query", "K10", "CLIENTS"}, 0, h + kBrownFay + kSmithAnna, ""},
        {"one contact under all three indexes", {"--query", "Kl", "CLIENTS"}, 0, h + kKline, ""},
        {"Last, Company and Key matches merged by Last",
         {"--query", "K", "CLIENTS"},
         0,
         h + kAcme + kBrownFay + kKline + kSmithAnna,
         ""},
        {"whole Last name, also matching a Key",
         {"--query=Smith", "clients"},
         0,
         h + kSmithAnna + kSmithGus,
         ""},
        {"Company prefix longer than its index",
         {"--query", "Northern Lights Sup", "CLIENTS"},
         0,
         h + kBrownEve,
         ""},
        // A letter matches in either case, in the indexes still (ASCII and code page 437).
        {"lower case",
         {"--query", "sm", "CLIENTS"},
         0,
         h + kJones + kSmithAnna + kSmithGus + kSmythe,
         ""},
        {"upper case, longer than the Key",
         {"--query", "SMITH", "CLIENTS"},
         0,
         h + kSmithAnna + kSmithGus,
         ""},
        {"mixed case", {"--query", "sMyThE", "CLIENTS"}, 0, h + kSmythe, ""},
        {"a letter of code page 437 in the other case",
         {"--query", "mÜ", "CLIENTS"},
         0,
         h + kMuller,
         ""},
        {"a Company in the other case", {"--query", "äRZTE", "CLIENTS"}, 0, h + kMuller, ""},
        {"a letter without the other case in code page 437",
         {"--query", "Mú", "CLIENTS"},
         1,
         h,
         ""},
        {"no match", {"--query", "Zz", "CLIENTS"}, 1, h, ""},
        {"letters of code page 437 typed as UTF-8",
         {"--query", "Mü", "CLIENTS.PRX"},
         0,
         h + kMuller,
         ""},
        {"Company with a letter of code page 437",
         {"--query", "Ärz", "CLIENTS"},
         0,
         h + kMuller,
         ""},
        {"a character no record can hold", {"--query", "Ł", "CLIENTS"}, 1, h, ""},
        {"empty TEXT: every contact",
         {"--query", "", "CLIENTS"},
         0,
         h + kAcme + kBrownEve + kBrownFay + kJones + kKline + kMuller + kSmithAnna + kSmithGus +
             kSmythe,
         ""},
        {"format named", {"--format=tab", "--query", "Smy", "CLIENTS"}, 0, h + kSmythe, ""},
        {"missing list",
         {"--query", "Sm", "NOLIST"},
         2,
         "",
         "penroster: NOLIST: no such list in " + dir_ + "\n"},
        {"damaged list",
         {"--query", "Sm", "BROKEN"},
         2,
         "",
         "penroster: BROKEN: not a mailing list, or damaged\n"},
        {"empty file",
         {"--query", "Sm", "EMPTY"},
         2,
         "",
         "penroster: EMPTY: not a mailing list, or damaged\n"},
        {"a directory by a list's name",
         {"--query", "Sm", "FOLDER"},
         2,
         "",
         "penroster: FOLDER: not a mailing list, or damaged\n"},
        {"a FIFO by a list's name (never opened)",
         {"--query", "Sm", "PIPE"},
         2,
         "",
         "penroster: PIPE: not a mailing list, or damaged\n"},
        {"missing list, TEXT no record can hold",
         {"--query", "Ł", "NOLIST"},
         2,
         "",
         "penroster: NOLIST: no such list in " + dir_ + "\n"},
        {"not a list name",
         {"--query", "Sm", "../CLIENTS"},
         2,
         "",
         "penroster: '../CLIENTS' is not a list name (1 to 8 letters or digits)\n"},
        {"another extension",
         {"--query", "Sm", "CLIENTS.NTE"},
         2,
         "",
         "penroster: 'CLIENTS.NTE' is not a list name (1 to 8 letters or digits)\n"},
        {"TEXT not UTF-8",
         {"--query", "Sm\xff", "CLIENTS"},
         64,
         "",
         "penroster: TEXT is not UTF-8 text\n"},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = query(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// The address blocks follow the label format PRX.CFG holds; without a sound PRX.CFG, the
// built-in one (Name, Company, Address 1, City,State, Zip: a bare "NNNNN-" loses its hyphen).
TEST_F(QueryModeTest, AddressBlocksFollowTheLabelFormatOfTheConfiguration) {
    make_list("CLIENTS");
    const std::vector<const char*> smith = {"--query", "Smith", "--format=address", "CLIENTS"};
    // Blocks are parted by one blank line, with none after the last. An empty field gives no line,
    // so Gus, who has no Company, gets four lines to Anna's five.
    const std::string built_in =
        "Anna Smith\nAcme Tools\n12 Main St\nNew York, NY.\n10001\n"
        "\n"
        "Gus Smith\n9 Elm Rd\nNewark, NJ.\n07101\n";

    struct AddressCase {
        const char* name;
        const char* config;  // PRX.CFG as written by the format below, or these bytes
        std::vector<const char*> args;
        int status;
        std::string out;
    };
    const std::vector<AddressCase> cases = {
        {"no PRX.CFG", nullptr, smith, 0, built_in},
        {"PRX.CFG that does not read whole", "garbage\r\n", smith, 0, built_in},
        {"letters of code page 437",
         nullptr,
         {"--query", "Mü", "--format=address", "CLIENTS"},
         0,
         "Jürgen Müller\nÄrzte Verband\nToronto, ON.\nM5V-2T6\n"},
        {"no match", nullptr, {"--query", "Zz", "--format=address", "CLIENTS"}, 1, ""},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is replaced or removed before each run, since the cases share the directory:
        // the garbage of one case would otherwise still be there for the next. In the first case
        // there is nothing to remove, and the result of unlink is ignored.
        if (c.config) write_file(kConfigFileName, c.config);
        else unlink(path_of(kConfigFileName).c_str());
        const Result r = query(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // A configuration that does not read whole is passed over without a message; only the
        // built-in format shows it.
        EXPECT_EQ(r.err, "");
    }

    // A format saved by the Design screen: Name, Phone #1, City,St,Zip in three lines a label;
    // Anna's phone goes on her label, Gus's empty one is left out.
    LabelFormat& format = label_format();
    const int flags[kLabelFieldCount] = {1, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    std::copy(std::begin(flags), std::end(flags), format.field_flags);
    format.lines_per_label = 3;
    config_write();
    // Forgets the format held in memory, so the query can get it only from the PRX.CFG just
    // written.
    program_state_reset();
    const Result r = query(smith);
    EXPECT_EQ(r.status, 0);
    // City, state and zip now share a line, and the zip still loses its bare hyphen. Gus has no
    // phone, so his block shrinks to two lines rather than showing an empty one.
    EXPECT_EQ(r.out,
              "Anna Smith\n(212) 555-0101\nNew York, NY. 10001\n"
              "\n"
              "Gus Smith\nNewark, NJ. 07101\n");
}

TEST_F(QueryModeTest, OutputThatCannotBeWrittenIsAFailure) {
    make_list("CLIENTS");
    // Every write to this Linux device fails as if the disk were full. So little output can stay
    // in the stdio buffer until a flush, so run_query must notice the failure there, before it
    // returns its status.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // The helper query always supplies a temporary file for the output, so this test parses and
    // runs the command itself.
    const char* argv[] = {"penroster", "--query", "Sm", "CLIENTS"};
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(run_query(parse_command_line(4, argv), "", full, err), 74);
    std::fclose(full);
    EXPECT_EQ(contents(err), "penroster: cannot write to standard output\n");
}

TEST_F(QueryModeTest, NoProgramDirectoryIsNoList) {
    // No list is made here. The text passed as the directory error takes the place of the
    // directory name in the message, and the status is that of a missing list.
    const Result r = query({"--query", "Sm", "CLIENTS"}, "/nowhere: No such file or directory");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "penroster: CLIENTS: no such list (/nowhere: No such file or directory)\n");
}

TEST_F(QueryModeTest, LeavesTheDirectoryAsItWas) {
    make_list("CLIENTS");
    const auto before = directory_state(dir_);
    ASSERT_EQ(before.size(), 1u);  // CLIENTS.PRX alone: its journal went with its last close
    EXPECT_EQ(query({"--query", "Sm", "CLIENTS"}).status, 0);
    EXPECT_EQ(query({"--query", "Nobody", "CLIENTS"}).status, 1);
    // The address format looks for PRX.CFG, which does not exist here. Start-up of the full
    // program would write one; a query must not.
    EXPECT_EQ(query({"--query", "Sm", "--format=address", "CLIENTS"}).status, 0);
    EXPECT_EQ(directory_state(dir_), before);
}

TEST_F(QueryModeTest, ReadsWhileAWriterInAnotherProcessHoldsTheList) {
    make_list("CLIENTS");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The writer: one contact added and committed, a second added inside a transaction it keeps
    // open until the query has run.
    ChildRun writer([&] {
        record_manager_reset();
        ListFile list("CLIENTS");
        int status = list.open(1);
        std::vector<uint8_t> committed =
            contact_record({"Smithers", "Hal", "", "", "", "Salem", "OR", "97301-"});
        std::vector<uint8_t> pending =
            contact_record({"Smitty", "Ida", "", "", "", "Salem", "OR", "97302-"});
        if (status == 0) status = list.call(kOpInsert, committed.data());
        if (status == 0) status = list.call(kOpBeginTransaction, nullptr);
        if (status == 0) status = list.call(kOpInsert, pending.data());
        const char byte = status == 0 ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) return 2;
        char go = 0;
        if (read(done[0], &go, 1) != 1) return 2;
        list.call(kOpAbortTransaction, nullptr);
        return status == 0 ? 0 : 1;
    });
    ASSERT_TRUE(writer.started());
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    const Result r = query({"--query", "Smi", "CLIENTS"});
    const char go = 'g';
    ASSERT_EQ(write(done[1], &go, 1), 1);
    EXPECT_EQ(writer.wait(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kHeading) + kJones + kSmithAnna + kSmithGus +
                         "Smithers\tHal\t\t\tSalem\tOR\t97301-\n");
    EXPECT_EQ(r.err, "");
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// The real binary, as a script runs it: no terminal (no TERM, its own session, standard input
// from /dev/null), the program's directory from PENROSTER_HOME, while this process holds the
// list open with a change it has not committed.
TEST_F(QueryModeTest, TheProgramAnswersAScriptWhileAnotherRunWritesTheList) {
    make_list("CLIENTS");
    ListFile list("CLIENTS");
    ASSERT_NO_FATAL_FAILURE(hold_with_a_change(list));

    const std::string out = dir_ + "-out", err = dir_ + "-err";  // beside the directory
    const std::string command = "env -u TERM PENROSTER_HOME='" + dir_ + "' setsid '" +
                                PENROSTER_BINARY + "' --query Smi CLIENTS </dev/null >'" + out +
                                "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    list.call(kOpAbortTransaction, nullptr);
    list.close();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_host_file(out), std::string(kHeading) + kJones + kSmithAnna + kSmithGus);
    EXPECT_EQ(read_host_file(err), "");
    unlink(out.c_str());
    unlink(err.c_str());
}

// penroster --import into a list another run holds with a change it has not committed: the
// batch waits, says so on standard error, and goes in once the other run lets go; nothing is
// lost or doubled.
TEST_F(QueryModeTest, AnImportWaitsForAListAnotherRunHolds) {
    make_list("CLIENTS");
    const std::string csv = dir_ + "-in.csv", out = dir_ + "-out", err = dir_ + "-err";
    {
        FILE* file = std::fopen(csv.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("Last,First,City\r\nAdams,Al,Boston\r\nBaker,Bo,Denver\r\n", file);
        std::fclose(file);
    }
    ListFile list("CLIENTS");
    ASSERT_NO_FATAL_FAILURE(hold_with_a_change(list));
    const std::string command = "env -u TERM PENROSTER_HOME='" + dir_ + "' setsid '" +
                                PENROSTER_BINARY + "' --import '" + csv +
                                "' CLIENTS </dev/null >'" + out + "' 2>'" + err + "'";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    sleep(3);  // the import meets the list held at least once (each try waits a second)
    EXPECT_EQ(list.call(kOpEndTransaction, nullptr), 0);
    list.close();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_host_file(err);
    EXPECT_NE(read_host_file(err).find("CLIENTS is held by another run; trying again (1)"),
              std::string::npos)
        << read_host_file(err);
    EXPECT_EQ(read_host_file(out), "2 contacts imported into CLIENTS\n");
    const Result r = query({"--query", "", "CLIENTS"});
    for (const char* name : {"Adams\tAl", "Baker\tBo", "Smitty\tIda"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name << " not in\n" << r.out;
    for (const std::string& path : {csv, out, err}) std::remove(path.c_str());
}

}  // namespace

namespace {

// The list on storage this program cannot write: a read-only mount of its directory (made
// when the tests run as root), and a list of another user that this user can only read. The
// query mode reads it as it does any list.
TEST_F(QueryModeTest, ReadsAListOnReadOnlyStorage) {
    make_list("CLIENTS");
    ReadOnlyMount mounted;
    std::string why;
    if (!mounted.make(dir_, why)) GTEST_SKIP() << why;
    record_manager_reset();
    dos::set_home(mounted.path());
    const Result r = query({"--query", "Smith", "CLIENTS"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kHeading) + kSmithAnna + kSmithGus);
    record_manager_reset();
    dos::set_home(dir_);
    EXPECT_TRUE(mounted.remove());

    // Another user's list, readable (644) in a directory it cannot write (755).
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        record_manager_reset();
        const Result other = query({"--query", "Smith", "CLIENTS"});
        _exit(other.status == 0 && other.out == std::string(kHeading) + kSmithAnna + kSmithGus
                  ? 0
                  : 10 + other.status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    chmod(dir_.c_str(), 0700);
}

}  // namespace
