# Noise estimate on the largest crop and the shift-averaged JPEG filter on a pre-pass tile.
add_executable(zvbench_noise_jpeg ${CMAKE_CURRENT_LIST_DIR}/noise_jpeg_bench.cpp)
target_link_libraries(zvbench_noise_jpeg PRIVATE zvhu3 zvjpegfilter benchmark::benchmark)
