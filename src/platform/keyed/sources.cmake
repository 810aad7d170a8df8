# Sources of platform/keyed/, relative to src/. The PostgreSQL store (pg_store.cpp) and its
# module's entry (pg_store_entry.cpp) are built apart, in src/CMakeLists.txt.
list(APPEND SOURCES
  platform/keyed/keyed_currency.cpp
  platform/keyed/keyed_store.cpp
  platform/keyed/keyed_store_spec.cpp
  platform/keyed/pg_store_module.cpp
  platform/keyed/record_manager.cpp
  platform/keyed/sqlite_sorted_walk.cpp
  platform/keyed/sqlite_store.cpp
  platform/keyed/sqlite_store_vfs.cpp
)
