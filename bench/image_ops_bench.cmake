# Throughput of the engine base's further image operations: separable border filter,
# Gaussian smoothing, toggle contrast and thick-line drawing; the host block reader and
# the plane writer on a 24-megapixel 16-bit image; the plain YUV and planar conversions of
# a 24-megapixel image into padded 16-bit planes.
add_executable(zvbench_image_ops ${CMAKE_CURRENT_LIST_DIR}/image_ops_bench.cpp)
target_link_libraries(zvbench_image_ops PRIVATE zvbase benchmark::benchmark)
