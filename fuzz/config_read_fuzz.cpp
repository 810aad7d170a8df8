// PRX.CFG as any bytes: the reader never reads past what it was given, never takes a number
// outside its range, and a file it accepts whole writes back as a file it accepts again, byte
// for byte the same.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/program_state.h"
#include "platform/host/dos_names.h"
#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"
#include "settings/config.h"

namespace {

ScriptedHost g_host;
std::string g_dir;

std::string config_path() { return g_dir + "/" + kConfigFileName; }

void write_config(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(config_path().c_str(), "wb");
    if (f == nullptr) abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
    std::fclose(f);
}

std::string read_config() {
    std::string bytes;
    FILE* f = std::fopen(config_path().c_str(), "rb");
    if (f == nullptr) abort();
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/penroster-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    g_dir = pattern;
    dos::set_home(g_dir);
    machine::machine_reset(machine::Adapter::Vga, &g_host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    program_state_reset();
    write_config(data, size);
    if (config_read() != 1) return 0;
    config_write();
    const std::string written = read_config();
    program_state_reset();
    if (config_read() != 1) abort();  // a file config_write wrote must read back
    config_write();
    if (read_config() != written) abort();  // and say the same again
    return 0;
}
