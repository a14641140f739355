# Colour family: HLS, colour twist, 8-bit YCbCr.
add_library(zvipp_colour STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_colortwist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_hls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_ycbcr.cpp)
target_link_libraries(zvipp_colour PUBLIC zvipp_defs)
# Without trapping math the compiler may turn the per-pixel selects of the HLS
# conversion into vector blends (results are the same IEEE values).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ipp_hls.cpp PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
