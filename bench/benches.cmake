# Benchmarks, relative to bench/. Each one compiles in the shared list making (bench_lists).
# penroster_bench(NAME [GOOGLE]) builds NAME.cpp; a GOOGLE one runs on Google Benchmark and is
# built only where that is found.
function(penroster_bench name)
  if("GOOGLE" IN_LIST ARGN AND NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${name}.cpp bench_lists.cpp)
  target_link_libraries(${name} PRIVATE penroster_shell penroster_platform_terminal penroster_scripted_host
                        penroster_platform_pg)
  if("GOOGLE" IN_LIST ARGN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
endfunction()

penroster_bench(keyed_store_bench)
penroster_bench(browse_bench GOOGLE)
penroster_bench(files_bench GOOGLE)
penroster_bench(query_bench GOOGLE)
penroster_bench(pg_store_bench)
target_compile_definitions(pg_store_bench PRIVATE PENROSTER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
penroster_bench(label_print_bench)
penroster_bench(memo_bench GOOGLE)
penroster_bench(transfer_bench)
penroster_bench(sheet_labels_bench)
penroster_bench(csv_import_bench)
