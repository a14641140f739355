# Tests of the filter primitives against plain reference loops.
zv_add_gtest(zvipp_filters_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filter_separable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_border_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_2d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_gauss_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_median_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_morphology_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pyramid_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_reach_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_flood_fill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fail_switch_test.cpp
  LIBS zvipp_filters zvipp_core)
target_include_directories(zvipp_filters_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
