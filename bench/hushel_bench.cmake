# The noise-reduction library: the noise estimate export and the noise-normalising round
# trip on a 24-megapixel image.
if(TARGET zvihushel41)
  find_package(benchmark QUIET)
endif()
if(TARGET zvihushel41 AND TARGET benchmark::benchmark)
  add_executable(zvbench_hushel ${CMAKE_CURRENT_LIST_DIR}/hushel_bench.cpp)
  target_link_libraries(zvbench_hushel PRIVATE zvihushel41 zvbase benchmark::benchmark OpenMP::OpenMP_CXX)
endif()
