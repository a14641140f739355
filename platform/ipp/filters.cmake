# Filter primitives: separable, border pipelines, 2-D, fixed Gaussians, medians,
# morphology, Gaussian pyramids and flood fill.
add_library(zvipp_filters STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_filter_separable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_filter_border.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_filter_2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_gauss_fixed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_median.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_morphology.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_pyramid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_flood_fill.cpp
)
target_link_libraries(zvipp_filters PUBLIC zvipp_defs zvipp_core)
# Floating-point exceptions are never observed here; without this the compiler keeps
# float min/max and comparisons as branches instead of vector selects.
target_compile_options(zvipp_filters PRIVATE -fno-trapping-math)
