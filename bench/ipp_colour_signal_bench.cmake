# Throughput of the colour, geometry and signal primitives and of in-memory JPEG coding;
# the resize and YCbCr rows also time OpenCV's equivalents when it is installed.
find_package(benchmark QUIET)
if(TARGET zvipp_colour AND TARGET zvipp_geometry AND TARGET zvipp_signal AND TARGET zvijl
   AND TARGET benchmark::benchmark)
  add_executable(zvbench_ipp_colour_signal ${CMAKE_CURRENT_LIST_DIR}/ipp_colour_signal_bench.cpp)
  target_link_libraries(zvbench_ipp_colour_signal PRIVATE zvipp_colour zvipp_geometry zvipp_signal zvijl
                        benchmark::benchmark)
  zv_bench_with_opencv(zvbench_ipp_colour_signal)
endif()
