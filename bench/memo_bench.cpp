// Memos on a large memo file, driven as the memo editor drives them on the emulated PC (no
// terminal): entering the editor's store work (open the memo file and build the memo list of
// one recipient with 300 memos among many others, close, free), saving a full memo, and a
// 2,000-character paragraph pasted into the editor (keys per second, word wrap included).
//
//   memo_bench [benchmark flags]
//   PENROSTER_BENCH_DIR    directory (default /tmp/penroster-memo-bench); MEMOS.PRX and
//                          MEMOS.NTE are built there once and reused
//   PENROSTER_BENCH_MEMOS  memos to other recipients in MEMOS.NTE (default 20000)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_lists.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "google_bench.h"
#include "memo/memo_editor.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/terminal/scripted_host.h"
#include "shell/program.h"
#include "tui/keys.h"

namespace {

constexpr const char* kListName = "MEMOS";
constexpr int kRecipientMemos = 300;
constexpr int kParagraph = 2000;

ScriptedHost g_host;
std::vector<std::string> g_last_names;

void make_memo_contact(bench::Random& rng, uint8_t* r) {
    bench::make_contact(rng, g_last_names, r);
}

// A memo to `to` with every line full.
void full_memo(const char* to, int n, uint8_t* record) {
    std::memset(record, 0, kMemoRecordLength);
    field_set(record, kMemoTo, to);
    char subject[32];
    std::snprintf(subject, sizeof subject, "Memo number %d", n);
    field_set(record, kMemoSubject, subject);
    memo_set_time(record, 1700000000u + static_cast<uint32_t>(n));
    for (int line = 0; line < kMemoLineCount; ++line)
        std::memset(memo_line(record, line), 'a' + line % 26, kMemoLineLength);
}

// Fills MEMOS.NTE unless it holds the memos asked for: 300 to the working record's Last name,
// `others` to names of the list, 1,000 to a transaction.
bool build_memo_file(long others) {
    memo_file_open();
    uint8_t* block = memo_state().position_block;
    uint8_t spec[kFileSpecSize] = {};
    uint8_t key[64] = {};
    uint16_t length = kFileSpecSize;
    if (record_call(kOpStat, block, spec, length, key, 0) == kStatusOk &&
        file_spec_record_total(spec) == static_cast<uint32_t>(others + kRecipientMemos)) {
        memo_file_close();
        return true;
    }
    if (file_spec_record_total(spec) != 0) {
        std::fprintf(stderr, "MEMOS.NTE holds other memos: remove it first\n");
        return false;
    }
    const std::string recipient = field_text(app().working_record, kLast);
    uint8_t record[kMemoRecordLength];
    bench::Random rng{7};
    const long total = others + kRecipientMemos;
    for (long i = 0; i < total; ++i) {
        if (i % 1000 == 0 && bench::call(19, block, nullptr, 0, key, 0) != kStatusOk) return false;
        // The recipient's memos spread through the file, among the others.
        const bool mine =
            i % (total / kRecipientMemos) == 0 && i / (total / kRecipientMemos) < kRecipientMemos;
        const std::string& to =
            mine ? recipient : g_last_names[rng.below(static_cast<uint32_t>(g_last_names.size()))];
        full_memo(to.c_str(), static_cast<int>(i), record);
        if (mine || to != recipient) {
            if (bench::call(kOpInsert, block, record, kMemoRecordLength, key, 0) != kStatusOk)
                return false;
        } else {
            --i;  // a name drawn equal to the recipient's: draw again
        }
        if (i % 1000 == 999 && bench::call(20, block, nullptr, 0, key, 0) != kStatusOk)
            return false;
    }
    bench::call(20, block, nullptr, 0, key, 0);
    memo_file_close();
    return true;
}

void BM_OpenAndListTheRecipientsMemos(benchmark::State& state) {
    int listed = 0;
    for (auto _ : state) {
        memo_file_open();
        memo_list_build();
        listed = memo_state().count;
        memo_file_close();
        memo_list_free();
    }
    state.counters["listed"] = listed;
}

void BM_SaveAFullMemo(benchmark::State& state) {
    memo_file_open();
    memo_list_build();
    MemoState& m = memo_state();
    for (auto _ : state) {
        full_memo(field_text(app().working_record, kLast), 1, m.buffer);
        m.new_memo = 1;
        memo_write();
        state.PauseTiming();
        memo_delete(m.head);
        state.ResumeTiming();
    }
    memo_file_close();
    memo_list_free();
}

void BM_PasteAParagraphIntoTheEditor(benchmark::State& state) {
    std::string paragraph;
    for (int i = 0; static_cast<int>(paragraph.size()) < kParagraph; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    paragraph.resize(kParagraph);
    for (auto _ : state) {
        state.PauseTiming();
        g_host.type("Pasted").enter().paste(paragraph);
        g_host.extended(key::kScanF3).type("y");   // Clear
        g_host.extended(key::kScanF10).type("y");  // Quit
        state.ResumeTiming();
        memo_editor();
    }
    state.counters["per_key"] = bench::per_item(kParagraph);
}

}  // namespace

BENCHMARK(BM_OpenAndListTheRecipientsMemos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAFullMemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteAParagraphIntoTheEditor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::string dir = bench::bench_dir("/tmp/penroster-memo-bench");
    const long others = bench::env_count("PENROSTER_BENCH_MEMOS", 20000);
    g_last_names = bench::make_last_names(2000);

    bench::start_program_in(dir, g_host);
    if (!bench::build_list(kListName, 1000, "Memo benchmark", 1, make_memo_contact) ||
        !bench::load_list(kListName, 1000) || !build_memo_file(others)) {
        std::fprintf(stderr, "cannot build %s/%s.PRX and .NTE\n", dir.c_str(), kListName);
        return 1;
    }

    bench::run_benchmarks(argc, argv);
    program_stop();
    return 0;
}
