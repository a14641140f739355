# Throughput benchmark of the filter primitives; compares with OpenCV when its
# core and imgproc modules are installed (benchmark-only, optional).
find_package(benchmark QUIET)
if(TARGET zvipp_filters AND TARGET benchmark::benchmark)
  add_executable(zvbench_ipp_filters ${CMAKE_CURRENT_LIST_DIR}/ipp_filters_bench.cpp)
  target_link_libraries(zvbench_ipp_filters PRIVATE zvipp_filters benchmark::benchmark)
  # Debian's core/imgproc development packages ship no CMake package file, so the
  # headers and libraries are looked up directly.
  find_path(ZV_OPENCV_IMGPROC_INCLUDE opencv2/imgproc.hpp PATH_SUFFIXES opencv4)
  find_library(ZV_OPENCV_CORE_LIBRARY opencv_core)
  find_library(ZV_OPENCV_IMGPROC_LIBRARY opencv_imgproc)
  if(ZV_OPENCV_IMGPROC_INCLUDE AND ZV_OPENCV_CORE_LIBRARY AND ZV_OPENCV_IMGPROC_LIBRARY)
    target_compile_definitions(zvbench_ipp_filters PRIVATE ZV_BENCH_WITH_OPENCV)
    target_include_directories(zvbench_ipp_filters SYSTEM PRIVATE ${ZV_OPENCV_IMGPROC_INCLUDE})
    target_link_libraries(zvbench_ipp_filters PRIVATE ${ZV_OPENCV_IMGPROC_LIBRARY}
                          ${ZV_OPENCV_CORE_LIBRARY})
  endif()
endif()
