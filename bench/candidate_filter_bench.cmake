# Multi-frame candidate filter on 720 x 576 frames, n = 2 and 3, both ranking forms, and
# the whole-frame RGB driver; frames per second.
add_executable(zvbench_candidate_filter ${CMAKE_CURRENT_LIST_DIR}/candidate_filter_bench.cpp)
target_link_libraries(zvbench_candidate_filter PRIVATE zvdrivers zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_candidate_filter PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
