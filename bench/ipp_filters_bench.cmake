# Throughput benchmark of the filter primitives; compares with OpenCV when its
# core and imgproc modules are installed (benchmark-only, optional).
find_package(benchmark QUIET)
if(TARGET zvipp_filters AND TARGET benchmark::benchmark)
  add_executable(zvbench_ipp_filters ${CMAKE_CURRENT_LIST_DIR}/ipp_filters_bench.cpp)
  target_link_libraries(zvbench_ipp_filters PRIVATE zvipp_filters benchmark::benchmark)
  zv_bench_with_opencv(zvbench_ipp_filters)
endif()
