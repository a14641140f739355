# The video driver's noise measure on 1920 x 1080 frames, at 1 thread and at all of them;
# milliseconds a frame and a hash of the readings.
add_executable(zvbench_clip_noise ${CMAKE_CURRENT_LIST_DIR}/clip_noise_bench.cpp)
target_link_libraries(zvbench_clip_noise PRIVATE zvvideocore zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_clip_noise PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
