# The video image library's filters on a 3840 x 2160 plane: 9-tap integer Gaussian, the
# three-plane float Gaussian at 1 and 3 threads, the 5 x 5 median and the 8-bit unsharp
# mask; OpenCV's equivalents beside them when it is installed.
add_executable(zvbench_video_filters ${CMAKE_CURRENT_LIST_DIR}/video_filters_bench.cpp)
target_link_libraries(zvbench_video_filters PRIVATE imgbuf benchmark::benchmark)
zv_bench_with_opencv(zvbench_video_filters)
