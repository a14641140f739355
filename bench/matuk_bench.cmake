# The masking engine: its 2x downsampling and the mask exports of its library (trimap to
# alpha also on matting composites at a fixed memory budget).
add_executable(zvbench_matuk ${CMAKE_CURRENT_LIST_DIR}/matuk_bench.cpp)
target_link_libraries(zvbench_matuk PRIVATE zvscale2x zvimatuk20 zvhostcore OpenMP::OpenMP_CXX benchmark::benchmark
                      ${CMAKE_DL_LIBS})
target_include_directories(zvbench_matuk PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zvbench_matuk PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                           ZVIMATUK20_FILE="$<TARGET_FILE:zvimatuk20>")
