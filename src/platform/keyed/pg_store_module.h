// The PostgreSQL store as the program reaches it: a module of its own (penroster-pg.so), opened
// only when PENROSTER_STORE asks for the server, so the program, its query mode and --version
// start without the PostgreSQL client library and the libraries it brings.
#pragma once
#include <memory>
#include <string>

#include "platform/keyed/keyed_store.h"

namespace keyed {

// The functions of platform/keyed/pg_store.h, as the module hands them over.
struct PgStoreModule {
    bool (*names_server)(const std::string& connection);
    void (*configure)(const std::string& connection);
    bool (*probe)(std::string& problem);
    StoreFactory make_store;
    void (*idle)();
};

// The interface the program and the module agree on; a module of another build refuses.
constexpr int kPgStoreModuleInterface = 1;

// The module's file name; it is looked for as every module of the program is
// (platform/host/program_module.h).
constexpr const char* kPgStoreModuleName = "penroster-pg.so";

// Opens the module the first time (later calls answer the same); null, with the reason in
// `error`, when it is not there or does not fit this program.
const PgStoreModule* pg_store_module(std::string& error);

}  // namespace keyed

// The module's one exported function: its table for `interface`, or null for another one.
extern "C" const keyed::PgStoreModule* penroster_pg_store_module(int interface);
