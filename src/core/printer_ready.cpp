// The printer-ready check: the status of port 0, and the retry question while it is not ready.
#include "core/printer_ready.h"

#include "core/messages.h"
#include "tui/keys.h"
#include "tui/printer_services.h"

namespace {
constexpr int kPort = 0;
constexpr const char* kRetryQuestion = "The printer is not ready. Retry ? ";
}  // namespace

// Escape's kPrinterJobEnded (-1) becomes 0 here, so this caller sees it as a plain refusal.
int printer_ready() { return printer_ready_or_end() == 1 ? 1 : 0; }

int printer_job_done() {
    for (;;) {
        if ((printer_drained_status(kPort) & kPrinterNotReady) == 0) return 1;
        char answer[2] = {};
        // Escape restores the empty starting buffer, so it falls into the refusal below without a
        // test of its own.
        prompt_line(kRetryQuestion, 1, answer, 1);
        if (answer[0] != 'Y' && answer[0] != 'y') return 0;
    }
}

int printer_ready_or_end() {
    for (;;) {
        if ((printer_status(kPort) & kPrinterNotReady) == 0) return 1;
        char answer[2] = {};
        // Escape must be caught by its key: the answer it leaves is empty and would only return 0.
        if (prompt_line(kRetryQuestion, 1, answer, 1) == key::kEscape) return kPrinterJobEnded;
        if (answer[0] != 'Y' && answer[0] != 'y') return 0;
    }
}
