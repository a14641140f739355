zv_add_gtest(zvipp_geometry_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ipp_resize_test.cpp
  LIBS zvipp_geometry)
