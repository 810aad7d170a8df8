// How many rounds the project's long loops (damaged files, crashes, faults) run: a light count
// in CI and a plain test run, the full count with PENROSTER_LOOPS=full. PENROSTER_LOOP_SEED
// picks the seed of their random choices (1 unless set), so a failing round can be run again.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

inline int loop_runs(int light, int full) {
    const char* mode = std::getenv("PENROSTER_LOOPS");
    return mode != nullptr && std::strcmp(mode, "full") == 0 ? full : light;
}

inline uint32_t loop_seed() {
    const char* text = std::getenv("PENROSTER_LOOP_SEED");
    const unsigned long seed = text != nullptr ? std::strtoul(text, nullptr, 10) : 1;
    return static_cast<uint32_t>(seed);
}
