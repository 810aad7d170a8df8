// The printer-ready check: the status of port 0, and the retry question while it is not ready;
// a print command's failure told in the error box; the end of a printout.
#include "core/printer_ready.h"

#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "tui/keys.h"
#include "tui/printer_services.h"

namespace {
constexpr int kPort = 0;
constexpr const char* kRetryQuestion = "The printer is not ready. Retry ? ";

// Tells a print command's failure, when there is one untold: the error box with how the
// command ended and the first line it wrote on its standard error. True when told.
bool told_command_failure() {
    machine::PrintCommandFailure failure;
    if (!printer_command_failure(kPort, failure)) return false;
    char how[64];
    switch (failure.kind) {
        case machine::PrintCommandFailure::kCouldNotStart:
            std::snprintf(how, sizeof how, "The print command could not start: %s",
                          std::strerror(failure.code));
            break;
        case machine::PrintCommandFailure::kExited:
            std::snprintf(how, sizeof how, "The print command failed: exit status %d",
                          failure.code);
            break;
        case machine::PrintCommandFailure::kSignalled:
            std::snprintf(how, sizeof how, "The print command was ended by signal %d",
                          failure.code);
            break;
        case machine::PrintCommandFailure::kStoppedReading:
            std::snprintf(how, sizeof how, "The print command did not take the whole job");
            break;
    }
    const char* const lines[] = {how, failure.error_line.c_str()};
    error_box_lines(lines, failure.error_line.empty() ? 1 : 2);
    return true;
}

// The retry question: 1 for Y or y, 0 for any other answer, kPrinterJobEnded for Escape.
int ask_retry() {
    char answer[2] = {};
    if (prompt_line(kRetryQuestion, 1, answer, 1) == key::kEscape) return kPrinterJobEnded;
    return answer[0] == 'Y' || answer[0] == 'y' ? 1 : 0;
}

}  // namespace

// Escape's kPrinterJobEnded (-1) becomes 0 here, so this caller sees it as a plain refusal.
int printer_ready() { return printer_ready_or_end() == 1 ? 1 : 0; }

int printer_ready_or_end() {
    for (;;) {
        if ((printer_status(kPort) & kPrinterNotReady) == 0) return 1;
        if (told_command_failure()) return kPrinterJobEnded;
        const int answer = ask_retry();
        if (answer != 1) return answer;
    }
}

int printer_job_done(PrintoutEnd how) {
    if (how == PrintoutEnd::kCutShort) {
        printer_job_end(kPort, 1);
        return 0;
    }
    for (;;) {
        if ((printer_drained_status(kPort) & kPrinterNotReady) == 0) break;
        if (told_command_failure() || ask_retry() != 1) {
            printer_job_end(kPort, 1);
            return 0;
        }
    }
    if ((printer_job_end(kPort, 0) & kPrinterNotReady) == 0) return 1;
    told_command_failure();
    return 0;
}
