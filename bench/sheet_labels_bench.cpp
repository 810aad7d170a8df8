// Labels onto label sheets as PDF: the real program's `penroster --labels LABELS -o FILE.pdf`
// on Avery 5160 sheets, for lists of several sizes: labels per second and the program's peak
// memory, so that both can be seen to stay flat as the list grows.
//
//   sheet_labels_bench PENROSTER [counts...] [--dir DIRECTORY]
//       (default counts 10000 100000; directory /tmp/penroster-sheet-bench, or
//        PENROSTER_BENCH_DIR)
//
// Each list SHEETnnnn.PRX is built once (in a child process) and reused while it holds that
// many contacts. The time is the real clock around the program's run, start-up and the PDF's
// writing included; the peak memory is the child's maximum resident set. Timed driver, not a
// test.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "platform/terminal/scripted_host.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

ScriptedHost g_host;
std::vector<std::string> g_last_names;

void make_sheet_contact(bench::Random& rng, uint8_t* r) {
    bench::make_contact(rng, g_last_names, r);
}

bool build(const std::string& dir, const std::string& name, long contacts) {
    std::fflush(stdout);
    const pid_t builder = fork();
    if (builder == 0) {
        bench::start_program_in(dir, g_host);
        const bool built = bench::build_list(name.c_str(), contacts, "Sheet label benchmark", 5,
                                             make_sheet_contact);
        program_stop();
        _exit(built ? 0 : 1);
    }
    int status = 0;
    waitpid(builder, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sheet_labels_bench PENROSTER [counts...] [--dir DIR]\n");
        return 2;
    }
    const std::string program = argv[1];
    std::vector<long> counts;
    std::string dir = bench::bench_dir("/tmp/penroster-sheet-bench");
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) dir = argv[++i];
        else counts.push_back(std::atol(argv[i]));
    }
    if (counts.empty()) counts = {10000, 100000};
    mkdir(dir.c_str(), 0700);
    g_last_names = bench::make_last_names(2000);

    std::printf("labels on Avery 5160 sheets to a PDF file (penroster --labels)\n");
    std::printf("  %10s %10s %12s %10s %10s\n", "labels", "seconds", "labels/s", "PDF MB",
                "peak MB");
    for (long contacts : counts) {
        const std::string name = "S" + std::to_string(contacts % 10000000);
        if (!build(dir, name, contacts)) {
            std::fprintf(stderr, "cannot build %s/%s.PRX\n", dir.c_str(), name.c_str());
            return 1;
        }
        const std::string output = dir + "/" + name + ".pdf";
        std::remove(output.c_str());
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            setenv("PENROSTER_HOME", dir.c_str(), 1);
            unsetenv("PENROSTER_SHEET");
            execl(program.c_str(), program.c_str(), "--labels", name.c_str(), "--sheet", "5160",
                  "-o", output.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        wait4(child, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s --labels %s failed (status %d)\n", program.c_str(),
                         name.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return 1;
        }
        std::printf("  %10ld %10.2f %12.0f %10.1f %10.1f\n", contacts, seconds, contacts / seconds,
                    file_size(output) / 1e6, usage.ru_maxrss / 1024.0);
        std::fflush(stdout);
        std::remove(output.c_str());
    }
    return 0;
}
