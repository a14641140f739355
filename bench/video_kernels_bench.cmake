# The video kernels: the edge enhancer's whole process on a 1920 x 1080 frame (and, as
# they arrive, the candidate sets, pair evaluators and block searches).
add_executable(zvbench_video_kernels ${CMAKE_CURRENT_LIST_DIR}/video_kernels_bench.cpp)
target_link_libraries(zvbench_video_kernels PRIVATE zvvideokernels benchmark::benchmark)
