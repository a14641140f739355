# Time and PSNR of the earlier noise reduction (the tile walk with the multi-scale
# denoiser) on the astronaut photograph with sigma 10 noise.
if(TARGET zvhu3)
  find_package(benchmark QUIET)
  find_package(PNG QUIET)
endif()
if(TARGET zvhu3 AND TARGET benchmark::benchmark AND PNG_FOUND)
  add_executable(zvbench_hu3 ${CMAKE_CURRENT_LIST_DIR}/hu3_bench.cpp)
  target_link_libraries(zvbench_hu3 PRIVATE zvhu3 benchmark::benchmark PNG::PNG)
  target_compile_definitions(zvbench_hu3 PRIVATE ZV_BENCH_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
endif()
