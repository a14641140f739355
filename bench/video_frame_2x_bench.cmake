# The 2x frame computed from seven source frames: 360 x 288 -> 720 x 576 and 960 x 540 ->
# 1920 x 1080, 8- and 16-bit, on 1 and 8 threads (frames per second).
add_executable(zvbench_video_frame_2x ${CMAKE_CURRENT_LIST_DIR}/video_frame_2x_bench.cpp)
target_link_libraries(zvbench_video_frame_2x PRIVATE zvframes zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_video_frame_2x PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
