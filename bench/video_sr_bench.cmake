# Single-frame 2x upscaling of a 960 x 540 frame (a mirrored photograph) into its four
# phases, 8- and 16-bit, the three-plane 2x core on seven 360 x 288 frames and the 2x tile
# core on seven 204 x 204 blocks, 8- and 16-bit; OpenCV's
# Lanczos resize of the 960 x 540 frame beside them when it is installed.
add_executable(zvbench_video_sr ${CMAKE_CURRENT_LIST_DIR}/video_sr_bench.cpp)
target_link_libraries(zvbench_video_sr PRIVATE zvsr zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_video_sr PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
zv_bench_with_opencv(zvbench_video_sr)
