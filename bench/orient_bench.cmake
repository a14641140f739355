# Oriented shrinkage rules on a 1024 x 1024 16-bit plane and the filtered re-compression.
add_executable(zvbench_orient ${CMAKE_CURRENT_LIST_DIR}/orient_bench.cpp)
target_link_libraries(zvbench_orient PRIVATE zvorient benchmark::benchmark)
target_include_directories(zvbench_orient PRIVATE ${CMAKE_SOURCE_DIR})
