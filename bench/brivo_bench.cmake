# The adjustment export on a 24-megapixel 16-bit photograph at 1 and 8 threads.
add_executable(zvbench_brivo ${CMAKE_CURRENT_LIST_DIR}/brivo_bench.cpp)
target_link_libraries(zvbench_brivo PRIVATE zvibrivo40 zvbrivo_cli_options zvhostcore OpenMP::OpenMP_CXX
                      benchmark::benchmark)
target_compile_definitions(zvbench_brivo PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
