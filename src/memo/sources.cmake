# Sources of memo/, relative to src/.
list(APPEND SOURCES
  memo/memo_date.cpp
  memo/memo_record.cpp
  memo/memo_store.cpp
)
