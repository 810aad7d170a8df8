// Opening one of the program's modules from the program's own directory.
#include "platform/host/program_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#ifndef PENROSTER_MODULE_INSTALL_DIR
// Relative to the executable's directory: a program in /usr/bin looks in
// /usr/bin/../lib/penroster. A build may define another value.
#define PENROSTER_MODULE_INSTALL_DIR "../lib/penroster"
#endif

namespace machine {
namespace {

// The directory of the running executable, "" when the system does not say.
std::string executable_directory() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

}  // namespace

void* program_module_entry(const char* file_name, const char* entry, std::string& error) {
    error.clear();
    const std::string dir = executable_directory();
    if (dir.empty()) {
        error = "the program's own directory is unknown";
        return nullptr;
    }
    const std::string places[] = {dir + "/" + file_name,
                                  dir + "/" + PENROSTER_MODULE_INSTALL_DIR + "/" + file_name};
    void* handle = nullptr;
    for (const std::string& place : places) {
        // A missing file is passed over without a message, so error gets a loader's reason only
        // from a file that exists.
        if (access(place.c_str(), F_OK) != 0) continue;
        // RTLD_NOW makes unresolved functions fail here, where the next place can still be tried,
        // and not at a later call.
        handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        const char* why = dlerror();
        // When both places fail, the first reason is the one reported.
        if (error.empty()) error = why ? why : place;
    }
    if (!handle) {
        if (error.empty()) error = std::string(file_name) + " is not installed";
        return nullptr;
    }
    void* function = dlsym(handle, entry);
    if (!function) {
        error = std::string(file_name) + " belongs to another build";
        dlclose(handle);
        return nullptr;
    }
    // The first place may have left its reason before the second one loaded.
    error.clear();
    return function;
}

}  // namespace machine
