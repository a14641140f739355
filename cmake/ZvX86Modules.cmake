# The x86 filter modules: this source tree configured once more with -m32
# (ZV_X86_MODULES=ON builds only the shims and the libraries they link, and the
# 32-bit test host of tests/tools/x86 with its probe) into <build>/x86; the modules
# land beside the x64 ones in the output folder, the test programs in
# <build>/x86/tests. The
# sanitizer and fuzzing builds leave them out (their runtimes are 64-bit here).
option(ZV_BUILD_X86_MODULES "Also build the x86 filter modules (-m32, g++-multilib)" ON)
if(NOT ZV_BUILD_X86_MODULES OR ZV_SANITIZE OR ZV_FUZZ)
  set(ZV_X86_MODULE_TARGETS "" CACHE INTERNAL "the x86 filter module build")
  return()
endif()

include(ExternalProject)
set(_zv_x86_launchers)
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER)
    list(APPEND _zv_x86_launchers -DCMAKE_${lang}_COMPILER_LAUNCHER=${CMAKE_${lang}_COMPILER_LAUNCHER})
  endif()
endforeach()
ExternalProject_Add(zv_x86_modules
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/x86
  CMAKE_ARGS -DZV_X86_MODULES=ON -DZV_X86_OUTPUT_DIR=${ZV_OUTPUT_DIR} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DZV_WERROR=${ZV_WERROR}
             -DZV_X86_AETEGEN=$<TARGET_FILE:zvshim_aetegen>
             -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 ${_zv_x86_launchers}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON
  DEPENDS zvshim_aetegen)
set(ZV_X86_MODULE_TARGETS zv_x86_modules CACHE INTERNAL "the x86 filter module build")
