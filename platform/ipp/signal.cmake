# Signal family: windows, complex vector operations, multi-rate FIR, Gaussian noise,
# Lucy-Richardson deconvolution, processor query.
add_library(zvipp_signal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_complex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_cpu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_deconv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_fir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_randgauss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_window.cpp)
target_link_libraries(zvipp_signal PUBLIC zvipp_defs)
