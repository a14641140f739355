# zvvideo's frame conversions to and from the engines' four-channel pixels (its source
# callback and outputs) on a 720 x 576 frame, 8- and 16-bit, one thread.
add_executable(zvbench_video_argb ${CMAKE_CURRENT_LIST_DIR}/video_argb_bench.cpp)
target_link_libraries(zvbench_video_argb PRIVATE benchmark::benchmark)
