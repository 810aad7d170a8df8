// Opening the PostgreSQL store's module (platform/host/program_module.h).
#include "platform/keyed/pg_store_module.h"

#include <string>

#include "platform/host/program_module.h"

namespace keyed {
namespace {

using Entry = const PgStoreModule* (*)(int);

struct Loaded {
    bool tried = false;
    const PgStoreModule* module = nullptr;
    std::string error;
};

Loaded load() {
    Loaded loaded;
    loaded.tried = true;
    const auto entry = reinterpret_cast<Entry>(machine::program_module_entry(
        kPgStoreModuleName, "penroster_pg_store_module", loaded.error));
    if (!entry) return loaded;
    loaded.module = entry(kPgStoreModuleInterface);
    if (!loaded.module)
        loaded.error = std::string(kPgStoreModuleName) + " belongs to another build";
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
