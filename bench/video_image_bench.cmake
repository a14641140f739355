# The video image library's colour transforms on a 3840 x 2160 frame beside a plain copy
# of the same planes (megapixels per second), at 1 and 4 threads.
add_executable(zvbench_video_image ${CMAKE_CURRENT_LIST_DIR}/video_image_bench.cpp)
target_link_libraries(zvbench_video_image PRIVATE imgbuf benchmark::benchmark)
