// The PostgreSQL store's module (penroster-pg.so): its one exported function hands the program
// the store's functions. Everything else in the module stays hidden in it.
#include "platform/keyed/pg_store.h"
#include "platform/keyed/pg_store_module.h"

extern "C" __attribute__((visibility("default"))) const keyed::PgStoreModule*
penroster_pg_store_module(int interface) {
    static const keyed::PgStoreModule table = {keyed::pg_store_names_server,
                                               keyed::pg_store_configure, keyed::pg_store_probe,
                                               keyed::make_pg_store, keyed::pg_store_idle};
    return interface == keyed::kPgStoreModuleInterface ? &table : nullptr;
}
