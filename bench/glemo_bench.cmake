# The edge-smoothing engine on a 12-megapixel image at 1 and 8 threads, with OpenCV's
# bilateral filter timed beside it when its development files are installed; and on the
# program's 1:1 preview regions of 24 megapixels beside OK (the region rule is the
# program's own, zvglemoui).
add_executable(zvbench_glemo ${CMAKE_CURRENT_LIST_DIR}/glemo_bench.cpp)
target_link_libraries(zvbench_glemo PRIVATE zviglemo30 zvglemoui zvhostcore OpenMP::OpenMP_CXX benchmark::benchmark)
target_include_directories(zvbench_glemo PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zvbench_glemo PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
zv_bench_with_opencv(zvbench_glemo)
