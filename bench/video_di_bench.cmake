# Deinterlacing: the core on one 204 x 140 field block (nine fields of a pan), 8- and 16-bit
# luma and three planes, and the nine-field routine on one 720 x 288 field: microseconds each.
add_executable(zvbench_video_di ${CMAKE_CURRENT_LIST_DIR}/video_di_bench.cpp)
target_link_libraries(zvbench_video_di PRIVATE zvdi zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_video_di PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
