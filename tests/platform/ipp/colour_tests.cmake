zv_add_gtest(zvipp_colour_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ipp_hls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_colortwist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_ycbcr_test.cpp
  LIBS zvipp_colour)
