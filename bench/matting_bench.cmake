# The matting solver's one-pass entry on photograph composites of 256 to 4096 kilopixels.
find_package(PNG REQUIRED)
add_executable(zvbench_matting ${CMAKE_CURRENT_LIST_DIR}/matting_bench.cpp)
target_link_libraries(zvbench_matting PRIVATE zvmatting benchmark::benchmark PNG::PNG)
target_include_directories(zvbench_matting PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zvbench_matting PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
