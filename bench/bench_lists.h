// What the benchmarks share to make their mailing lists: one small deterministic generator,
// names made of syllables, a contact as typed by hand, and a list file in the program
// directory built once and reused while it holds the number of contacts asked for.
//
// Always true:
//   1. The same seed gives the same records on every run, so a list built by an earlier run
//      stays valid and the figures stay comparable from run to run.
//   2. A list is the header record followed by its contacts; its count is the record total
//      less the header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScriptedHost;

namespace bench {

// A linear congruential generator: the same numbers from the same seed, everywhere.
struct Random {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// A word of `syllables` syllables, each drawn from the first `choices` of 25 (at most 25),
// capitalised when asked, cut to 15 letters.
std::string word(Random& rng, int syllables, bool capital, uint32_t choices = 25);

// `count` last names of two or three syllables, from seed 7: the first names of a longer
// set are the names of a shorter one.
std::vector<std::string> make_last_names(int count);

// A contact in New York: Last drawn from `lasts`, the first ones far more common (left empty
// when `lasts` is); First, Address, City and Phone always there; Key, Company and Zip
// sometimes empty, as in a list typed by hand.
void make_contact(Random& rng, const std::vector<std::string>& lasts, uint8_t* record);

// record_call with the data length given by value (the length it hands back is not needed).
int call(int op, uint8_t* block, void* data, uint16_t length, void* key, int key_number);

// The contacts in the list named by `manager_name` ("NAME.PRX "), or -1 when it cannot be
// opened or counted.
long list_contacts(const char* manager_name);

// Fills one contact record from the generator.
using ContactMaker = void (*)(Random& rng, uint8_t* record);

// Builds NAME.PRX in the program directory unless it holds `contacts` contacts: the header
// record with `comment`, then the contacts `make` draws from a generator seeded with `seed`,
// 10,000 to a transaction. False when the store refuses any step.
bool build_list(const char* name, long contacts, const char* comment, uint64_t seed,
                ContactMaker make);

// Opens NAME.PRX as the loaded list, as loading a file leaves it: raw mode off, the count, the
// Last Name index, the first contact in the working record. False when it cannot be read so.
bool load_list(const char* name, long contacts);

// Creates NAME.PRX afresh, empty but for its header record with `comment`, and makes it the
// loaded list: raw mode off, no contacts, the Last Name index. False when the store refuses.
bool load_new_list(const char* name, const char* comment);

// Copies the file `from` to `to`, replacing it. False when either cannot be read or written.
bool copy_file(const std::string& from, const std::string& to);

// The benchmark's directory: PENROSTER_BENCH_DIR, or `fallback`; made when missing.
std::string bench_dir(const char* fallback);

// The count the environment variable `name` gives, or `fallback` when it is not set.
long env_count(const char* name, long fallback);

// Makes `dir` the program directory of a fresh machine on `host` with the default settings
// written, and starts the program (its main screen drawn).
void start_program_in(const std::string& dir, ScriptedHost& host);

}  // namespace bench
