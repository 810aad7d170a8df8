// The benchmarks' shared list making: generator, names, contacts, list files.
#include "bench_lists.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"
#include "settings/config.h"
#include "shell/program.h"

namespace bench {

namespace {

// Makes repeatable mailing lists for the benchmarks and puts the program in a known state to use
// them. Syllables drawn from one generator become names, names become contact records, and
// build_list inserts those through record_call behind a header record. load_list and load_new_list
// then open a list in the position block and fields of app(), which the program's own code reads.
// The program directory must be set before a list is built or opened, as files are named without a
// path.
const char* const kSyllables[] = {"an",  "ber", "car", "den", "el",  "fos", "gar", "hal",  "in",
                                  "jor", "kel", "lin", "mor", "nes", "ol",  "par", "quin", "ros",
                                  "sen", "tor", "ul",  "ver", "wal", "yan", "zel"};
constexpr uint32_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

}  // namespace

std::string word(Random& rng, int syllables, bool capital, uint32_t choices) {
    // Zero would make below() divide by zero, and more than the table holds would index past its
    // end.
    if (choices == 0 || choices > kSyllableCount) choices = kSyllableCount;
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[rng.below(choices)];
    // Works because each syllable starts with a lower-case ASCII letter; zero syllables leave
    // nothing to capitalise.
    if (capital && !w.empty()) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w.substr(0, 15);
}

std::vector<std::string> make_last_names(int count) {
    Random rng{7};
    std::vector<std::string> names;
    // Each name takes one draw for its length, then one per syllable. Repeated names are kept, so
    // the result always has `count` entries.
    for (int i = 0; i < count; ++i)
        names.push_back(word(rng, 2 + static_cast<int>(rng.below(2)), true));
    return names;
}

void make_contact(Random& rng, const std::vector<std::string>& lasts, uint8_t* r) {
    // Callers reuse one buffer, so without this a skipped Key, Company or Zip would keep the
    // previous contact's value.
    std::memset(r, 0, kRecordLength);
    if (!lasts.empty()) {
        // The lower of two draws: the first names come up far more often (a rough Zipf).
        const uint32_t n = static_cast<uint32_t>(lasts.size());
        // With 400 names, draws of 250 and 30 pick index 30. Index 0 comes up 799 times in
        // 160,000, index 399 once. An empty `lasts` skips both draws, so the same seed then gives
        // different contacts throughout.
        const uint32_t a = rng.below(n), b = rng.below(n);
        field_set(r, kLast, lasts[a < b ? a : b].c_str());
    }
    field_set(r, kFirst, word(rng, 2, true).c_str());
    // The deciding draw is always taken, the word's draws only when the field is filled. Adding,
    // removing or moving a draw changes everything generated after it.
    if (rng.below(3) == 0) field_set(r, kKey, word(rng, 1, false).c_str());
    if (rng.below(2) == 0) field_set(r, kCompany, (word(rng, 3, true) + " Inc").c_str());
    // Kept as one expression: the lists already built were drawn in the order it compiles to.
    field_set(r, kAddress1, (std::to_string(rng.below(9999)) + " " + word(rng, 2, true)).c_str());
    field_set(r, kCity, word(rng, 3, true).c_str());
    field_set(r, kState, "NY");
    // Four in five get a Zip, from 10000 to 98998, so it always has five digits before the hyphen.
    if (rng.below(5) != 0)
        field_set(r, kZip, (std::to_string(10000 + rng.below(89999)) + "-").c_str());
    field_set(r, kPhone1, "(212) 555-0100");
}

int call(int op, uint8_t* block, void* data, uint16_t length, void* key, int key_number) {
    return record_call(op, block, data, length, key, static_cast<int8_t>(key_number));
}

long list_contacts(const char* manager_name) {
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    // The terminator is not copied; the zeroed buffer supplies it, so the name must be shorter
    // than 64 bytes.
    std::memcpy(key, manager_name, std::strlen(manager_name));
    if (call(kOpOpen, block, nullptr, 0, key, -2) != kStatusOk) return -1;
    uint8_t spec[kFileSpecSize] = {};
    const int status = call(kOpStat, block, spec, kFileSpecSize, key, 0);
    // Closed before the status is looked at, so a failed stat does not leave the list open.
    call(kOpClose, block, nullptr, 0, key, 0);
    return status == kStatusOk ? static_cast<long>(file_spec_record_total(spec)) - 1 : -1;
}

bool build_list(const char* name, long contacts, const char* comment, uint64_t seed,
                ContactMaker make) {
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    // Only the count is compared: a list made with another seed, comment or maker is reused if its
    // count matches.
    if (list_contacts(manager_name) == contacts) return true;
    std::fprintf(stderr, "building %s.PRX with %ld contacts...\n", name, contacts);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    std::memcpy(key, manager_name, sizeof manager_name);
    if (call(kOpCreate, block, spec, kFileSpecSize, key, 0) != kStatusOk) return false;
    if (call(kOpOpen, block, nullptr, 0, key, 1) != kStatusOk) return false;
    uint8_t r[kRecordLength];
    make_header_record(r, comment);
    // The header goes in before the first transaction. load_list relies on it coming first in
    // index 0.
    if (call(kOpInsert, block, r, kRecordLength, key, 0) != kStatusOk) return false;
    Random rng{seed};
    for (long i = 0; i < contacts; ++i) {
        if (i % 10000 == 0 && call(kOpBeginTransaction, block, nullptr, 0, key, 0)) return false;
        make(rng, r);
        if (call(kOpInsert, block, r, kRecordLength, key, 0) != kStatusOk) return false;
        // For 25,000 contacts, transactions begin at 0, 10000 and 20000 and end at 9999, 19999 and
        // 24999; the second test closes the short last batch.
        if ((i % 10000 == 9999 || i == contacts - 1) &&
            call(kOpEndTransaction, block, nullptr, 0, key, 0) != kStatusOk)
            return false;
    }
    return call(kOpClose, block, nullptr, 0, key, 0) == kStatusOk;
}

bool load_list(const char* name, long contacts) {
    AppState& a = app();
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    list_manager_name(name, reinterpret_cast<char*>(a.key_buffer));
    uint8_t* block = a.list_position_block;
    if (call(kOpOpen, block, nullptr, kRecordLength, a.key_buffer, 1) != kStatusOk) return false;
    std::snprintf(a.current_file_name, sizeof a.current_file_name, "%s", name);
    a.raw_mode = 0;
    // Taken from the caller, not counted here, so it must match the file.
    a.record_count = static_cast<int>(contacts);
    a.active_index = 0;
    // The first read gets the header, the second replaces it with the first contact. A list with
    // no contacts therefore returns false, with the fields above already set.
    return call(kOpGetFirst, block, a.working_record, kRecordLength, a.key_buffer, 0) ==
               kStatusOk &&
           call(kOpGetNext, block, a.working_record, kRecordLength, a.key_buffer, 0) == kStatusOk;
}

bool load_new_list(const char* name, const char* comment) {
    AppState& a = app();
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    std::memcpy(a.key_buffer, manager_name, sizeof manager_name);
    // Any non-zero status is a failure, and the open is tried only once the create has succeeded.
    if (call(kOpCreate, a.list_position_block, spec, kFileSpecSize, a.key_buffer, 0) ||
        call(kOpOpen, a.list_position_block, nullptr, 0, a.key_buffer, 0))
        return false;
    uint8_t header[kRecordLength];
    make_header_record(header, comment);
    uint8_t key[64] = {};
    if (call(kOpInsert, a.list_position_block, header, kRecordLength, key, 0)) return false;
    std::snprintf(a.current_file_name, sizeof a.current_file_name, "%s", name);
    a.raw_mode = 0;
    // The header just inserted is not counted as a contact.
    a.record_count = 0;
    a.active_index = 0;
    return true;
}

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    // Inserting an empty buffer sets failbit on `out`, so an empty source file returns false.
    out << in.rdbuf();
    return in && out;
}

std::string bench_dir(const char* fallback) {
    const char* dir_env = std::getenv("PENROSTER_BENCH_DIR");
    const std::string dir = dir_env ? dir_env : fallback;
    // The result is ignored because an existing directory is also reported as an error. Only the
    // last path level is made.
    mkdir(dir.c_str(), 0700);
    return dir;
}

long env_count(const char* name, long fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but not numeric gives 0, not `fallback`.
    return value ? std::atol(value) : fallback;
}

void start_program_in(const std::string& dir, ScriptedHost& host) {
    dos::set_home(dir);
    // Callers go on scripting keys into `host` after this returns, so it must outlive the
    // program's run.
    machine::machine_reset(machine::Adapter::Vga, &host);
    // Defaults are written before the start, so settings left by an earlier run do not affect the
    // figures.
    config_defaults();
    config_write();
    program_start("C:\\PENROSTR.EXE");
}

}  // namespace bench
