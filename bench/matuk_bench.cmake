# The masking engine: its 2x downsampling (and, as they arrive, its mask exports).
add_executable(zvbench_matuk ${CMAKE_CURRENT_LIST_DIR}/matuk_bench.cpp)
target_link_libraries(zvbench_matuk PRIVATE zvscale2x zvhostcore OpenMP::OpenMP_CXX benchmark::benchmark)
target_include_directories(zvbench_matuk PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zvbench_matuk PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
