# The adjustment program's preview refresh at fit view (region decimation, engine,
# display conversion to the full-size view image) on 12 and 24 megapixels, and at 1:1 on
# the view alone, on the region whose tiles lie as in the final pass, or through the view export.
if(TARGET zvibrivo40 AND TARGET zvbrivo_cli_options AND TARGET benchmark::benchmark)
  add_executable(zvbench_preview ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
  target_link_libraries(zvbench_preview PRIVATE zvibrivo40 zvbrivo_cli_options zvhostcore zvuitileregion benchmark::benchmark)
  target_compile_definitions(zvbench_preview PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
endif()
