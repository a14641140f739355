# The sparse solver drivers (direct factorisation, conjugate gradient) on band systems of
# 65536 to 1048576 unknowns.
add_executable(zvbench_sparse ${CMAKE_CURRENT_LIST_DIR}/sparse_bench.cpp)
target_link_libraries(zvbench_sparse PRIVATE zvsparse_cg zvsparse_direct benchmark::benchmark)
target_include_directories(zvbench_sparse PRIVATE ${CMAKE_SOURCE_DIR})
