# The noise-reduction library: the noise estimate export and the noise-normalising round
# trip on a 24-megapixel image, and the noise-reduction export on a mirrored photograph
# (beside OpenCV's colour non-local means on the same data when its photo module is installed).
if(TARGET zvihushel41)
  find_package(benchmark QUIET)
endif()
if(TARGET zvihushel41 AND TARGET benchmark::benchmark)
  add_executable(zvbench_hushel ${CMAKE_CURRENT_LIST_DIR}/hushel_bench.cpp)
  target_link_libraries(zvbench_hushel PRIVATE zvihushel41 zvbase zvhostcore benchmark::benchmark OpenMP::OpenMP_CXX)
  target_compile_definitions(zvbench_hushel PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  zv_bench_with_opencv_photo(zvbench_hushel)
endif()
