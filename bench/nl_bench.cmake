# Time and PSNR of the collaborative non-local-means filter on a 2-megapixel photograph
# with sigma 15 noise; beside OpenCV's fastNlMeansDenoising when its photo module is
# installed (benchmark-only, optional).
if(TARGET zvnl)
  find_package(benchmark QUIET)
  find_package(PNG QUIET)
endif()
if(TARGET zvnl AND TARGET benchmark::benchmark AND PNG_FOUND)
  add_executable(zvbench_nl ${CMAKE_CURRENT_LIST_DIR}/nl_bench.cpp)
  target_link_libraries(zvbench_nl PRIVATE zvnl benchmark::benchmark PNG::PNG)
  target_compile_definitions(zvbench_nl PRIVATE ZV_BENCH_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  zv_bench_with_opencv_photo(zvbench_nl)
endif()
