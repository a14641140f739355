# The masking engine's alpha filters (cross bilateral filter, guided 2x up-sampling) and the mask
# pyramid build on 4 and 24 megapixels at 1 and 8 threads.
add_executable(zvbench_mask_filters ${CMAKE_CURRENT_LIST_DIR}/mask_filters_bench.cpp)
target_link_libraries(zvbench_mask_filters PRIVATE zvmask zvhostcore OpenMP::OpenMP_CXX benchmark::benchmark)
target_include_directories(zvbench_mask_filters PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zvbench_mask_filters PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
