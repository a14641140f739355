# Writing a 24-megapixel result: the host's PNG writer as it runs, libpng's compression
# levels and row filters beside it, and the JPEG writer.
add_executable(zvbench_image_files ${CMAKE_CURRENT_LIST_DIR}/image_files_bench.cpp)
target_link_libraries(zvbench_image_files PRIVATE zvimagefiles benchmark::benchmark)
target_compile_definitions(zvbench_image_files PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
