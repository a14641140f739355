# Geometry family: resizing.
add_library(zvipp_geometry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_resize.cpp)
target_link_libraries(zvipp_geometry PUBLIC zvipp_defs)
