# Frame readers and writers of the video library on a 1920 x 1080 ARGB frame: a block
# read into YCbCr planes and the scatter of four converted phases into a frame, with
# OpenCV's colour conversion of the same data beside them when it is installed; the
# four-channel output of a frame resampled 720 x 576 -> 1440 x 1152.
add_executable(zvbench_frameio ${CMAKE_CURRENT_LIST_DIR}/frameio_bench.cpp)
target_link_libraries(zvbench_frameio PRIVATE zvframes zvframeio benchmark::benchmark)
zv_bench_with_opencv(zvbench_frameio)
