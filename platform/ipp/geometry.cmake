# Geometry family: resizing.
add_library(zvipp_geometry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_resize.cpp)
target_link_libraries(zvipp_geometry PUBLIC zvipp_defs)
# Primitives report through their status: without trapping math and errno the float
# clamps become vector selects (the same IEEE results).
target_compile_options(zvipp_geometry PRIVATE -fno-math-errno -fno-trapping-math)
