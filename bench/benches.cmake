# Benchmarks, relative to bench/.
add_executable(keyed_store_bench keyed_store_bench.cpp)
target_link_libraries(keyed_store_bench PRIVATE penroster_program)
if(benchmark_FOUND)
  add_executable(browse_bench browse_bench.cpp)
  target_link_libraries(browse_bench PRIVATE penroster_program benchmark::benchmark)
endif()
