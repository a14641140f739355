# Proc of the video engines' handles per output frame in a steady run (each request one
# step on: a source period for 2x, a field time for the deinterlacing kinds) at 720 x 576
# sources, 8- and 16-bit (frames per second).
add_executable(zvbench_video_rez ${CMAKE_CURRENT_LIST_DIR}/video_rez_bench.cpp)
target_link_libraries(zvbench_video_rez PRIVATE zvframes zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_video_rez PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
