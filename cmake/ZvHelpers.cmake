# Small helpers shared by every folder's CMakeLists.txt.

include(GoogleTest)

# zv_add_gtest(<name> SOURCES <files...> LIBS <targets...> [HUGE_ALLOCATIONS] [SKIP_RETURN_CODE <n>])
# Builds one GoogleTest executable and registers its cases with CTest. Parameterised
# cases keep the names their suite's name generator gives (tests/support/param_names.h):
# CTest would otherwise append gtest's print of the row, raw bytes for most tables.
# HUGE_ALLOCATIONS: some cases ask for blocks no allocator can give, on purpose; in the
# sanitizer build (ZV_SANITIZE) they get null back, as from the ordinary allocator,
# instead of AddressSanitizer's abort.
# SKIP_RETURN_CODE: a case that exits with n is reported skipped (a program that cannot
# run on this machine at all, said on its output).
function(zv_add_gtest name)
  cmake_parse_arguments(ARG "HUGE_ALLOCATIONS" "SKIP_RETURN_CODE" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(sanitizer_env)
  if(ZV_SANITIZE AND ARG_HUGE_ALLOCATIONS)
    # One property value each: gtest_discover_tests passes properties on unquoted.
    set(sanitizer_env ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:allocator_may_return_null=1")
  endif()
  set(skip_code)
  if(DEFINED ARG_SKIP_RETURN_CODE)
    set(skip_code SKIP_RETURN_CODE ${ARG_SKIP_RETURN_CODE})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_env} ${skip_code}
    TEST_PREFIX "${name}.")
endfunction()

# zv_include_fragments(<family...>)
# Includes <family>.cmake from the current folder for each family that exists, so
# that families of one folder can be owned and built separately.
macro(zv_include_fragments)
  foreach(_zv_family ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zv_family}.cmake)
      include(${CMAKE_CURRENT_SOURCE_DIR}/${_zv_family}.cmake)
    endif()
  endforeach()
endmacro()

# zv_add_child_dirs(): adds every direct sub-folder that holds a CMakeLists.txt, so
# that folders of independent components join the build as they arrive.
function(zv_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zv_add_frontend(<library> PROGRAM <program> SOURCES <files...> [LIBS <targets...>]
#                 [PRIVATE_LIBS <targets...>])
# A product's front-end on the framework: the static library of its description, window,
# panel and image data (moc'ed, linking zvuiprogram and LIBS), and its program built from
# the folder's main.cpp. A description member that has no default and is left out (a
# value without which the product cannot run) fails the build.
function(zv_add_frontend library)
  cmake_parse_arguments(ARG "" "PROGRAM" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(${library} STATIC ${ARG_SOURCES})
  set_target_properties(${library} PROPERTIES AUTOMOC ON)
  target_compile_options(${library} PRIVATE -Werror=missing-field-initializers)
  target_include_directories(${library} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${library} PUBLIC zvuiprogram ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  add_executable(${ARG_PROGRAM} main.cpp)
  target_link_libraries(${ARG_PROGRAM} PRIVATE ${library})
endfunction()
