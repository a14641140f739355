# Core primitive families: memory, copy, set, convert, arithmetic, logic, thresholds,
# compare, statistics, look-up tables, transpose and start-up.
add_library(zvipp_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_init.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_arith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_logic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_threshold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_lut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_transpose.cpp
)
target_link_libraries(zvipp_core PUBLIC zvipp_defs)
# Primitives report through their status, never errno or floating-point exception
# flags; this lets sqrt vectorise and float clamps become selects. Rounding stays IEEE
# (no fast-math, no reassociation): results must be bit-exact.
target_compile_options(zvipp_core PRIVATE -fno-math-errno -fno-trapping-math)
