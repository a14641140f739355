# A C program against one engine library, as a C caller would write it from the library's
# public header: the address of every function the header declares (with the headers of
# the tree it includes), compiled with the C compiler, linked against that library alone
# and run. A declared function the library does not export is a link error here.
#
#   cmake -DSOURCE_DIR=<tree> -DHEADER=<header from the tree's root> -DLIBRARY=<library file>
#         -DC_COMPILER=<cc> -DWORK_DIR=<folder> [-DEXTRA_FLAGS=<flags;...>] -P public_header_links.cmake

cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR HEADER LIBRARY C_COMPILER WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} not given")
  endif()
endforeach()

# The names declared with ZV_EXPORT in a header of the tree and in the tree's headers it
# includes ("..." includes that name a file of the tree).
function(collect_declarations header seen_var names_var)
  set(seen ${${seen_var}})
  set(names ${${names_var}})
  if(header IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${header})
  file(READ ${SOURCE_DIR}/${header} text)
  # Comments out, so that a commented declaration counts for nothing.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"" includes "${text}")
  # The export macro's own definition is a preprocessor line: those go before reading.
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" plain "${text}")
  string(REGEX MATCHALL "ZV_EXPORT[ \t\r\n]+[^;{(]*[ \t\r\n*][A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*\\(" found "${plain}")
  foreach(declaration IN LISTS found)
    string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*\\($" _ "${declaration}")
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    if(EXISTS ${SOURCE_DIR}/${CMAKE_MATCH_1})
      collect_declarations(${CMAKE_MATCH_1} seen names)
    endif()
  endforeach()
  set(${seen_var} ${seen} PARENT_SCOPE)
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()

set(seen)
set(names)
collect_declarations(${HEADER} seen names)
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "${HEADER} declares no function")
endif()

get_filename_component(stem ${HEADER} NAME_WE)
file(MAKE_DIRECTORY ${WORK_DIR})
set(source ${WORK_DIR}/${stem}_links.c)
set(program ${WORK_DIR}/${stem}_links)
set(entries "")
foreach(name IN LISTS names)
  string(APPEND entries "    (AnyFunction)&${name},\n")
endforeach()
file(WRITE ${source}
  "/* Made from ${HEADER}: the address of each of its ${count} functions. */\n"
  "#include \"${HEADER}\"\n\n"
  "typedef void (*AnyFunction)(void);\n\n"
  "static AnyFunction const declared[] = {\n${entries}};\n\n"
  "int main(void) {\n"
  "  unsigned i;\n"
  "  for (i = 0; i < sizeof declared / sizeof declared[0]; ++i)\n"
  "    if (!declared[i]) return 1;\n"
  "  return 0;\n"
  "}\n")

get_filename_component(library_dir ${LIBRARY} DIRECTORY)
execute_process(
  COMMAND ${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${EXTRA_FLAGS} -I${SOURCE_DIR}
          -o ${program} ${source} ${LIBRARY} -Wl,-rpath,${library_dir}
  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "${HEADER} offers what ${LIBRARY} does not link:\n${out}")
endif()
execute_process(COMMAND ${program} RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the program linked against ${LIBRARY} did not run (${ran}):\n${out}")
endif()
message(STATUS "${count} functions of ${HEADER} link against ${LIBRARY}")
