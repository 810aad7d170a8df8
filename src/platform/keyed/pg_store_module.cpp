// Opening the PostgreSQL store's module: by a path from the program's own executable only
// (never from the environment or the working directory), with its symbols kept to itself.
#include "platform/keyed/pg_store_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#ifndef PENROSTER_MODULE_INSTALL_DIR
#define PENROSTER_MODULE_INSTALL_DIR "../lib/penroster"
#endif

namespace keyed {
namespace {

// The directory of the running executable, "" when the system does not say.
std::string executable_directory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

using Entry = const PgStoreModule* (*)(int);

struct Loaded {
    bool tried = false;
    const PgStoreModule* module = nullptr;
    std::string error;
};

Loaded load() {
    Loaded loaded;
    loaded.tried = true;
    const std::string dir = executable_directory();
    if (dir.empty()) {
        loaded.error = "the program's own directory is unknown";
        return loaded;
    }
    const std::vector<std::string> places = {
        dir + "/" + kPgStoreModuleName,
        dir + "/" + PENROSTER_MODULE_INSTALL_DIR + "/" + kPgStoreModuleName};
    void* handle = nullptr;
    std::string first_error;
    for (const std::string& place : places) {
        if (access(place.c_str(), F_OK) != 0) continue;
        handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        const char* why = dlerror();
        if (first_error.empty()) first_error = why ? why : place;
    }
    if (!handle) {
        loaded.error = first_error.empty() ? std::string(kPgStoreModuleName) + " is not installed"
                                           : first_error;
        return loaded;
    }
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, "penroster_pg_store_module"));
    loaded.module = entry ? entry(kPgStoreModuleInterface) : nullptr;
    if (!loaded.module) {
        loaded.error = std::string(kPgStoreModuleName) + " belongs to another build";
        dlclose(handle);
    }
    // A loaded module stays for the whole run: its store's files may be open until exit.
    return loaded;
}

}  // namespace

const PgStoreModule* pg_store_module(std::string& error) {
    static Loaded loaded;
    if (!loaded.tried) loaded = load();
    error = loaded.error;
    return loaded.module;
}

}  // namespace keyed
