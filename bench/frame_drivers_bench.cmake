# Per-frame drivers: the RGB and interleaved YCbCr sharpeners on 1920 x 1080 frames and the
# single-frame 2x driver in place (960 x 540 quarter into 1920 x 1080); megapixels a second.
add_executable(zvbench_frame_drivers ${CMAKE_CURRENT_LIST_DIR}/frame_drivers_bench.cpp)
target_link_libraries(zvbench_frame_drivers PRIVATE zvdrivers zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_frame_drivers PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
