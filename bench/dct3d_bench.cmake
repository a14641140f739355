# The 3-D DCT denoiser's inner parts: one 8x8x8 group transform beside an FFTW 3-D r2r plan,
# the kd-tree matching of a 128x128 tile beside brute-force k-NN, and the group filter of
# a tile; the four layers on a 24-megapixel image's planes.
if(TARGET zvdct3d)
  find_package(benchmark QUIET)
  find_package(PNG QUIET)
endif()
if(TARGET zvdct3d AND TARGET benchmark::benchmark AND PNG_FOUND)
  pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
  add_executable(zvbench_dct3d ${CMAKE_CURRENT_LIST_DIR}/dct3d_bench.cpp)
  target_link_libraries(zvbench_dct3d PRIVATE zvdct3d zvhostcore benchmark::benchmark PNG::PNG PkgConfig::FFTW3F)
  target_compile_definitions(zvbench_dct3d PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
endif()
