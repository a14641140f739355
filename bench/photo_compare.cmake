# A photograph's score against its clean original and the softening the detail product's
# demonstration settings are measured on (bench/demo_settings.sh).
add_executable(zvphoto_compare ${CMAKE_CURRENT_LIST_DIR}/photo_compare.cpp)
target_link_libraries(zvphoto_compare PRIVATE zvhushel_cli_core zvhostcore zvipp_filters)
