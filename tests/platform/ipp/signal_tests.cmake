zv_add_gtest(zvipp_signal_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ipp_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_complex_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_fir_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_randgauss_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_deconv_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ipp_cpu_test.cpp
  LIBS zvipp_signal)
