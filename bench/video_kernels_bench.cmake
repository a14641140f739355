# The video kernels: the edge enhancer's whole process on a 1920 x 1080 frame, the
# candidate set's insertion and blend, the pair evaluator and the deinterlace and 2x
# candidate evaluators on 64 x 64 blocks, and the block searches.
add_executable(zvbench_video_kernels ${CMAKE_CURRENT_LIST_DIR}/video_kernels_bench.cpp)
target_link_libraries(zvbench_video_kernels PRIVATE zvvideokernels benchmark::benchmark)
