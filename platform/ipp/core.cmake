# Core primitive families: memory, copy, set, convert, arithmetic, logic, thresholds,
# compare, statistics, look-up tables, transpose and start-up.
add_library(zvipp_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipp_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipp_init.cpp
)
target_link_libraries(zvipp_core PUBLIC zvipp_defs)
