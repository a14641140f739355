# Temporal filter over 2n + 1 = 5 frames of 720 x 576 (plus the 8-sample border), 8- and
# 16-bit; frames per second.
add_executable(zvbench_tempfilt ${CMAKE_CURRENT_LIST_DIR}/tempfilt_bench.cpp)
target_link_libraries(zvbench_tempfilt PRIVATE zvtempfilt zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_tempfilt PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
