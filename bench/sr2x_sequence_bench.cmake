# Seven-frame 2x drivers on seven 360 x 288 frames of a pan (-> 720 x 576): frames a second
# for the whole-frame drivers and for the block drivers over the frame in 128 x 128 blocks,
# and the block drivers' time for one 128 x 128 block.
add_executable(zvbench_sr2x_sequence ${CMAKE_CURRENT_LIST_DIR}/sr2x_sequence_bench.cpp)
target_link_libraries(zvbench_sr2x_sequence PRIVATE zvdrivers zvhostcore benchmark::benchmark)
target_compile_definitions(zvbench_sr2x_sequence PRIVATE ZV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
