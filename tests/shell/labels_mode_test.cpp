// The label modes of the real binary, as a script runs them: penroster --labels LIST ... -o
// FILE.pdf and --sheets, their exit statuses and messages, the PDF and the preview image they
// write, and the list left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "lists/list_builder.h"
#include "support/machine_fixture.h"

namespace {

// These tests check the binary only from outside: a fixture builds a small list, runs a shell
// command and compares the exit status, captured streams and written files. Standard output and
// standard error go to files named by adding a suffix to dir_, which this helper reads back. Each
// run overwrites them, so err() speaks for the latest run only. A file that cannot be opened reads
// as an empty string.
std::string host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class LabelsMode : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        // GTEST_SKIP returns from SetUp, so no list is made and the test body does not run;
        // TearDown still does.
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "pdftotext is not installed";
        // The names are stored in code page 437, where 0x81 is ü, while the PDF text is compared
        // as UTF-8. The rows are out of last name order, and two share a company, so both sorting
        // and filtering show.
        make_list("CLIENTS", "Labels mode",
                  {{"Smith", "Anna", "Acme Tools", "10001", "K1", "NY"},
                   {"M\x81ller", "J\x81rgen", "Bolt & Nut", "20002", "K2", "ON"},
                   {"Adams", "Ann", "Acme Tools", "30003", "K1", "KS"}});
    }
    void TearDown() override {
        for (const char* f : {"-out", "-err", "-text"}) unlink((dir_ + f).c_str());
        MachineFixture::TearDown();
    }
    // Runs the binary with `args` in the program's directory; the exit status.
    int penroster(const std::string& args) {
        // The arguments reach the shell unquoted, so a test may use quotes or $(...) in them. The
        // redirections open after the cd, but host_file opens the same paths from the test's own
        // directory, so dir_ has to be absolute.
        const std::string command = "cd '" + dir_ +
                                    "' && env -u TERM -u PENROSTER_SHEET "
                                    "PENROSTER_HOME='" +
                                    dir_ + "' '" + PENROSTER_BINARY + "' " + args +
                                    " </dev/null >'" + dir_ + "-out' 2>'" + dir_ + "-err'";
        const int status = std::system(command.c_str());
        // std::system gives a raw wait status, 256 for an exit with 1, so it is decoded first; -1
        // matches no expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string err() { return host_file(dir_ + "-err"); }
    std::string pdf_text(const std::string& name) {
        std::system(("pdftotext '" + path_of(name) + "' '" + dir_ + "-text'").c_str());
        return host_file(dir_ + "-text");
    }
};

TEST_F(LabelsMode, EveryContactOrThoseOfOneValueGoToThePdf) {
    ASSERT_EQ(penroster("--labels CLIENTS -o all.pdf --preview all.png"), 0) << err();
    EXPECT_EQ(err(), "");
    const std::string all = pdf_text("all.pdf");
    for (const char* name : {"Ann Adams", "Jürgen Müller", "Anna Smith"})
        EXPECT_NE(all.find(name), std::string::npos) << name << " not in " << all;
    EXPECT_LT(all.find("Ann Adams"), all.find("Anna Smith"));  // Last name order
    // A PNG file begins with the byte 0x89, so the letters start at offset 1.
    EXPECT_EQ(host_file(path_of("all.png")).substr(1, 3), "PNG");

    // The list is named in lower case with its extension here, and must still be found.
    ASSERT_EQ(penroster("--labels clients.prx --company 'Acme Tools' --sheet l7163 -o acme.pdf"), 0)
        << err();
    const std::string acme = pdf_text("acme.pdf");
    EXPECT_NE(acme.find("Anna Smith"), std::string::npos);
    EXPECT_NE(acme.find("Ann Adams"), std::string::npos);
    EXPECT_EQ(acme.find("Müller"), std::string::npos);
}

struct StatusCase {
    const char* args;
    int status;
    const char* message;  // the start of standard error
};

// 64 and 74 are the sysexits codes for wrong usage and an output error. In the --zip row the
// shell's printf makes the byte 0xFF, which is never valid UTF-8.
constexpr StatusCase kStatuses[] = {
    {"--labels CLIENTS --key K9 -o none.pdf", 1, ""},
    {"--labels NOLIST -o none.pdf", 2, "penroster: NOLIST: no such list"},
    {"--labels CLIENTS --sheet 9999 -o none.pdf", 64,
     "penroster: No label sheet 9999: see penroster --sheets"},
    {"--labels CLIENTS --start 31 -o none.pdf", 64, "penroster: --start 31: sheet 5160 has 30"},
    {"--labels CLIENTS --zip \"$(printf '\\377')\" -o none.pdf", 64,
     "penroster: VALUE is not text"},
    {"--labels CLIENTS", 64, "penroster: option '--labels' needs '-o FILE.pdf'"},
    {"--sheet 5160", 64, "penroster: option '--sheet' needs '--labels'"},
    {"--labels CLIENTS --key K1 --zip 1 -o x.pdf", 64, "penroster: only one of '--key'"},
    {"--labels CLIENTS -o no/such/dir/x.pdf", 74, "penroster: cannot write no/such/dir/x.pdf"},
};

TEST_F(LabelsMode, ExitStatusesAreTheQueryModes) {
    for (const StatusCase& c : kStatuses) {
        EXPECT_EQ(penroster(c.args), c.status) << c.args << ": " << err();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; an empty message matches any output.
        EXPECT_EQ(err().rfind(c.message, 0), 0u) << c.args << ": " << err();
        EXPECT_FALSE(file_present("none.pdf")) << c.args;
    }
}

TEST_F(LabelsMode, SheetsListsTheTemplatesAndTheUsersOwn) {
    // 3 x 8 gives the 24 labels expected in the SHOP row; 3 x 70 fills the 210 width and 8 x 37 =
    // 296 fits in 297.
    write_file("SHEET.CFG", "template SHOP = page 210 x 297, label 70 x 37, 3 x 8, first 0 0\n");
    ASSERT_EQ(penroster("--sheets"), 0) << err();
    const std::string out = host_file(dir_ + "-out");
    // The leading newline ties each row to the start of a line.
    for (const char* row : {"\n5160         30  Avery 5160", "\nL7160        21  Avery L7160",
                            "\n5385          8  Avery 5385 rotary cards", "\nTRACTOR ",
                            "\nSHOP         24  your own template"})
        EXPECT_NE(out.find(row), std::string::npos) << row << " not in\n" << out;
}

}  // namespace
