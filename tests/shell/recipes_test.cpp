// The README's recipes, each run as the README gives it: the recipe's shell block (or its
// PENROSTER_PRINTER value) is read from README.md, so a recipe that changes there is tested
// as it stands. The program's side (printing labels, export, import) runs on the scripted
// front end; the other programs are the real ones, and a test whose tools are not installed
// is skipped (the test script installs them).
//
// What a block may not run as it stands is replaced, and only that: the program's directory
// (~/.local/share/penroster) becomes the test's, the installed docs directory
// (PREFIX/share/penroster) becomes the source's docs/.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "labels/print_menu.h"
#include "lists/list_builder.h"
#include "platform/machine/printer.h"
#include "support/program_fixture.h"
#include "support/scoped_env.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"
#include "transfer/transfer_records.h"

namespace {

std::string source_dir() {
    const std::string here = __FILE__;  // .../tests/shell/recipes_test.cpp
    return here.substr(0, here.rfind("/tests/"));
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The shell block after "<!-- recipe: NAME -->" in the README, without its fences.
std::string recipe(const std::string& name) {
    const std::string readme = file_bytes(source_dir() + "/README.md");
    const std::string marker = "<!-- recipe: " + name + " -->\n```sh\n";
    const size_t start = readme.find(marker);
    if (start == std::string::npos) return "";
    const size_t body = start + marker.size();
    const size_t end = readme.find("\n```", body);
    return end == std::string::npos ? "" : readme.substr(body, end - body + 1);
}

// The value a recipe gives PENROSTER_PRINTER ('...' on its command line).
std::string printer_value(const std::string& block) {
    const std::string opening = "PENROSTER_PRINTER='";
    const size_t start = block.find(opening);
    if (start == std::string::npos) return "";
    const size_t end = block.find('\'', start + opening.size());
    return block.substr(start + opening.size(), end - start - opening.size());
}

bool installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `script` with bash (-e, pipefail) in `dir`; its exit status, or -1.
int run_shell(const std::string& script, const std::string& dir) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl("/bin/bash", "bash", "-e", "-o", "pipefail", "-c", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Code page 437: 81h is u with diaeresis.
const Contact kContacts[] = {
    {"Smith", "Anna", "Acme Tools", "12 Main St", "", "New York", "NY", "10001-", "(212) 555-0101"},
    {"M\x81ller", "J\x81rgen", "Bolt, Nut & Co", "4 Ring Rd", "", "Toronto", "ON", "M5V-2T6"},
    {"Adams", "Ann", "", "1 Elm", "Suite 5", "Olathe", "KS", "66212-1234"},
};

class Recipes : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        elsewhere_ = dir_ + "-home";
        mkdir(elsewhere_.c_str(), 0700);
    }
    void TearDown() override {
        machine::printer_shutdown();
        machine::printer_configure("");
        std::system(("rm -rf '" + elsewhere_ + "'").c_str());
        ProgramFixture::TearDown();
    }
    void load_contacts() {
        std::vector<std::vector<uint8_t>> records;
        for (const Contact& f : kContacts) records.push_back(contact_record(f));
        make_list_of("CLIENTS", "Recipe contacts", records);
        load_list("CLIENTS", 3);
    }
    // Prints every label of the loaded list to `target` and waits for the job to end.
    void print_all_labels(const std::string& target) {
        machine::printer_configure(target);
        host.type("en");  // Entire list, not from the current record
        ASSERT_TRUE(run([] { print_menu(); }));
        machine::printer_shutdown();
    }
    // The bytes the same job sends to the printer file LPT1.PRN.
    std::string printed_bytes() {
        unlink(path_of("LPT1.PRN").c_str());
        print_all_labels("");
        return read_file("LPT1.PRN");
    }
    std::string elsewhere_;  // a directory outside the program's: HOME, stand-in commands
};

TEST_F(Recipes, CupsQueueGetsEachLabelJobAsPrinted) {
    const std::string target = printer_value(recipe("cups"));
    ASSERT_EQ(target, "|lp -o raw");
    // A stand-in lp that records its arguments and its standard input.
    const std::string lp = elsewhere_ + "/lp";
    std::ofstream(lp) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$LP_ARGS\"\ncat >> \"$LP_JOBS\"\n";
    chmod(lp.c_str(), 0755);
    ScopedEnv path("PATH", elsewhere_ + ":" + std::getenv("PATH"));
    ScopedEnv args("LP_ARGS", elsewhere_ + "/args");
    ScopedEnv jobs("LP_JOBS", elsewhere_ + "/jobs");
    load_contacts();

    print_all_labels(target);
    print_all_labels(target);
    const std::string bytes = printed_bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.find("Anna Smith"), std::string::npos);
    EXPECT_EQ(file_bytes(elsewhere_ + "/args"), "-o raw\n-o raw\n");  // one lp run a job
    EXPECT_EQ(file_bytes(elsewhere_ + "/jobs"), bytes + bytes);
}

TEST_F(Recipes, CupsQueueGetsEachSheetJobAsOnePdf) {
    if (!installed("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const std::string target = printer_value(recipe("cups-sheets"));
    ASSERT_EQ(target, "pdf:|lp -o print-scaling=none");
    // A stand-in lp that records its arguments and keeps each job's input as a file of its own.
    const std::string lp = elsewhere_ + "/lp";
    std::ofstream(lp) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$LP_ARGS\"\n"
                         "n=$(wc -l < \"$LP_ARGS\")\ncat > \"$LP_JOBS$n.pdf\"\n";
    chmod(lp.c_str(), 0755);
    ScopedEnv path("PATH", elsewhere_ + ":" + std::getenv("PATH"));
    ScopedEnv args("LP_ARGS", elsewhere_ + "/args");
    ScopedEnv jobs("LP_JOBS", elsewhere_ + "/job");
    load_contacts();
    machine::printer_configure(target);
    for (int job = 0; job < 2; ++job) {
        host.type("en\r");  // Entire list from the first contact, "Start at label : " label 1
        ASSERT_TRUE(run([] { print_menu(); }));
    }
    machine::printer_shutdown();
    EXPECT_EQ(file_bytes(elsewhere_ + "/args"), "-o print-scaling=none\n-o print-scaling=none\n");
    for (const char* job : {"/job1.pdf", "/job2.pdf"}) {
        const std::string pdf = elsewhere_ + job;
        ASSERT_EQ(file_bytes(pdf).rfind("%PDF-", 0), 0u) << job;
        ASSERT_EQ(run_shell("pdftotext '" + pdf + "' labels.txt", elsewhere_), 0);
        const std::string text = file_bytes(elsewhere_ + "/labels.txt");
        for (const char* line : {"Anna Smith", "Jürgen Müller", "Ann Adams", "66212-1234"})
            EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
    }
}

TEST_F(Recipes, PdfForSheetLabelStockHoldsTheLabels) {
    for (const char* tool : {"enscript", "ps2pdf", "gs"})
        if (!installed(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string target = printer_value(recipe("pdf"));
    ASSERT_EQ(target.rfind("|enscript ", 0), 0u) << target;
    ScopedEnv home("HOME", elsewhere_);
    load_contacts();

    print_all_labels(target);
    const std::string pdf = elsewhere_ + "/labels.pdf";
    ASSERT_EQ(file_bytes(pdf).rfind("%PDF-", 0), 0u);
    // The PDF's text, as Ghostscript reads it back: every label line, letters of code page 437
    // as their Unicode letters.
    ASSERT_EQ(run_shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=labels.txt "
                        "labels.pdf",
                        elsewhere_),
              0);
    const std::string text = file_bytes(elsewhere_ + "/labels.txt");
    for (const char* line : {"Anna Smith", "Acme Tools", "12 Main St", "New York, NY.", "10001",
                             "Jürgen Müller", "Bolt, Nut & Co", "Ann Adams", "66212-1234"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
}

// The recipes' commands run the real binary, found on PATH, on the test's program directory.
class ProgramOnPath {
public:
    explicit ProgramOnPath(const std::string& home)
        : path_("PATH", binary_dir() + ":" + std::getenv("PATH")), home_("PENROSTER_HOME", home) {}

private:
    static std::string binary_dir() {
        const std::string binary = PENROSTER_BINARY;
        return binary.substr(0, binary.rfind('/'));
    }
    ScopedEnv path_;
    ScopedEnv home_;
};

TEST_F(Recipes, ContactsGoToVcard) {
    if (!installed("khard")) GTEST_SKIP() << "khard is not installed";
    const std::string block = recipe("to-vcard");
    ASSERT_FALSE(block.empty());
    ScopedEnv home("HOME", elsewhere_);
    const ProgramOnPath program(dir_);
    load_contacts();
    ASSERT_EQ(run_shell("mkdir -p ~/.config/khard && printf '[addressbooks]\\n[[office]]\\npath = "
                        "~/.contacts/office/\\n' > ~/.config/khard/khard.conf",
                        dir_),
              0);
    ASSERT_EQ(run_shell("{\n" + block + "} > khard.txt", dir_), 0) << block;
    // One card a contact, named by its UID; khard lists each with its organisation.
    EXPECT_EQ(run_shell("test $(ls ~/.contacts/office/*.vcf | wc -l) -eq 3", dir_), 0);
    const std::string listed = read_file("khard.txt");
    for (const char* line :
         {"Anna Smith", "Acme Tools", "Jürgen Müller", "Bolt, Nut & Co", "Ann Adams"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << " not in:\n" << listed;
}

TEST_F(Recipes, ContactsComeFromVcard) {
    const std::string block = recipe("from-vcard");
    ASSERT_FALSE(block.empty());
    ScopedEnv home("HOME", elsewhere_);
    const ProgramOnPath program(dir_);
    // Two cards as khard keeps them: one file each, CR LF, UTF-8, no line end after the last
    // line, fields the list has no place for.
    ASSERT_EQ(run_shell("mkdir -p ~/.contacts/office", dir_), 0);
    const std::string office = elsewhere_ + "/.contacts/office/";
    std::ofstream(office + "a1.vcf", std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Anna;;;\r\nFN:Anna Smith\r\n"
           "ORG:Acme Tools\r\nADR;TYPE=WORK:;;12 Main St;New York;NY;10001;USA\r\n"
           "TEL;TYPE=WORK:(212) 555-0101\r\nEMAIL:anna@example.com\r\nUID:a1\r\nEND:VCARD";
    std::ofstream(office + "b2.vcf", std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller;Jürgen;;;\r\nFN:Jürgen Müller\r\n"
           "ADR:;;4 Ring Rd;Toronto;ON;M5V 2T6;Canada\r\nUID:b2\r\nEND:VCARD";
    make_list("CLIENTS", "From vCard", {});
    ASSERT_EQ(run_shell(block, dir_), 0) << block;
    std::vector<std::string> imported;
    for (const auto& r : list_records("CLIENTS", kIndexLastName))
        if (!is_header_record(r.data())) imported.push_back(record_text(r.data()));
    EXPECT_EQ(imported, (std::vector<std::string>{
                            "address1=4 Ring Rd city=Toronto state=ON zip=M5V 2T6 "
                            "last=M\x81ller first=J\x81rgen",
                            "company=Acme Tools address1=12 Main St city=New York state=NY "
                            "zip=10001- phone1=(212) 555-0101 last=Smith first=Anna",
                        }));
}

TEST_F(Recipes, Sqlite3ListsTheContactsFieldByField) {
    if (!installed("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    std::string block = recipe("sqlite3");
    ASSERT_NE(block.find("sqlite3 "), std::string::npos);
    replace_all(block, "~/.local/share/penroster", "'" + dir_ + "'");
    replace_all(block, "$prefix/share/penroster/", source_dir() + "/docs/");
    std::vector<std::vector<uint8_t>> records;
    for (const Contact& f : kContacts) records.push_back(contact_record(f));
    make_list_of("CLIENTS", "Recipe contacts", records);  // and closed: no run has it open
    const std::string before_files = file_bytes(dir_ + "/CLIENTS.PRX");

    ASSERT_EQ(run_shell("{\n" + block + "} > '" + elsewhere_ + "/out'", dir_), 0) << block;
    EXPECT_EQ(file_bytes(elsewhere_ + "/out"),
              "last|first|company|city|zip\n"
              "Adams|Ann||Olathe|66212-1234\n"
              "M\x81ller|J\x81rgen|Bolt, Nut & Co|Toronto|M5V-2T6\n"
              "Smith|Anna|Acme Tools|New York|10001-\n");
    // Nothing written: the list as it was, no journal left beside it.
    EXPECT_EQ(file_bytes(dir_ + "/CLIENTS.PRX"), before_files);
    EXPECT_FALSE(file_present("CLIENTS.PRX-wal"));
    EXPECT_FALSE(file_present("CLIENTS.PRX-shm"));
}

}  // namespace
