# The masking program's mask model on a 24-megapixel image with the real masking library, and
# the window's and the command line's Compute on 4-megapixel scenes.
# zvmatukui carries compiled Qt resources: every folder that links it finds Qt first.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(zvbench_matuk_model ${CMAKE_CURRENT_LIST_DIR}/matuk_model_bench.cpp)
target_link_libraries(zvbench_matuk_model PRIVATE zvmatukui zvmatuk_cli_core zvhostcore OpenMP::OpenMP_CXX benchmark::benchmark)
add_dependencies(zvbench_matuk_model zvimatuk20)
target_compile_definitions(zvbench_matuk_model PRIVATE ZV_MASK_ENGINE_DIR="$<TARGET_FILE_DIR:zvimatuk20>"
                           ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
