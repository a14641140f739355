# Tests of the core primitive families against plain scalar references.
zv_add_gtest(zvipp_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_copy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_convert_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_arith_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_threshold_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_stats_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_lut_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_transpose_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_errors_test.cpp
  LIBS zvipp_core Threads::Threads
  HUGE_ALLOCATIONS)
