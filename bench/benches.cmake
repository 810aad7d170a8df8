# Benchmarks, relative to bench/.
add_executable(keyed_store_bench keyed_store_bench.cpp)
target_link_libraries(keyed_store_bench PRIVATE penroster_program)
