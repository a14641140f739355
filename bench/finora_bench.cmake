# The detail engine: its plane tilers, smoothing, upsampler and exports.
add_executable(zvbench_finora ${CMAKE_CURRENT_LIST_DIR}/finora_bench.cpp)
target_link_libraries(zvbench_finora PRIVATE zvifinora20 zvdetail zvhostcore OpenMP::OpenMP_CXX benchmark::benchmark)
target_include_directories(zvbench_finora PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zvbench_finora PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
