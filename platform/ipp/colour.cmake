# Colour family: HLS, colour twist, 8-bit YCbCr.
add_library(zvipp_colour STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_colortwist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_hls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_ycbcr.cpp)
target_link_libraries(zvipp_colour PUBLIC zvipp_defs)
