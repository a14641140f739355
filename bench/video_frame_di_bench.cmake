# The deinterlaced frame computed from five interlaced source frames at 720 x 576, 8- and
# 16-bit, on 1 and 8 threads (frames per second).
add_executable(zvbench_video_frame_di ${CMAKE_CURRENT_LIST_DIR}/video_frame_di_bench.cpp)
target_link_libraries(zvbench_video_frame_di PRIVATE zvframes zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_video_frame_di PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
