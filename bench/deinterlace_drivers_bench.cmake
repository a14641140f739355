# Deinterlacing drivers: the middle one of five interlaced 720 x 576 frames deinterlaced by the
# nine-field routine, the three-plane core, and the luma core on 128 x 128 ARGB blocks; frames a second.
add_executable(zvbench_deinterlace_drivers ${CMAKE_CURRENT_LIST_DIR}/deinterlace_drivers_bench.cpp)
target_link_libraries(zvbench_deinterlace_drivers PRIVATE zvdrivers zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_deinterlace_drivers PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
