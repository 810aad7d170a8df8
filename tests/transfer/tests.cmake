# Tests of transfer/, relative to tests/.
list(APPEND TESTS_transfer
  transfer/transfer_formats_test.cpp
)
