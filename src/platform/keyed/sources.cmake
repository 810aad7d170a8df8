# Sources of platform/keyed/, relative to src/.
list(APPEND SOURCES
  platform/keyed/keyed_currency.cpp
  platform/keyed/keyed_store.cpp
  platform/keyed/keyed_store_spec.cpp
  platform/keyed/pg_store.cpp
  platform/keyed/record_manager.cpp
  platform/keyed/sqlite_store.cpp
  platform/keyed/sqlite_store_vfs.cpp
)
