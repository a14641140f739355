# A slider step at 1:1 in each slider product's window on 24 megapixels, off screen with
# the real engines: the time from the change to the refreshed view beside the window's OK.
# The front-end libraries carry compiled Qt resources: every folder that links them finds Qt first.
if(TARGET benchmark::benchmark AND TARGET zvibrivo40 AND TARGET zvifinora20 AND TARGET zviglemo30
   AND TARGET zvihushel41 AND TARGET zvikoblet40)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(zvbench_preview_step ${CMAKE_CURRENT_LIST_DIR}/preview_step_bench.cpp)
  target_link_libraries(zvbench_preview_step PRIVATE zvbrivoui zvfinoraui zvglemoui zvhushelui zvkobletui zvparams
                        zvhostcore benchmark::benchmark)
  add_dependencies(zvbench_preview_step zvibrivo40 zvifinora20 zviglemo30 zvihushel41 zvikoblet40)
  target_compile_definitions(zvbench_preview_step PRIVATE ZV_ENGINE_DIR="$<TARGET_FILE_DIR:zvibrivo40>"
                             ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
endif()
