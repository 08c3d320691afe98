# Fails when a C++ source of the project differs from .clang-format.
# Run: cmake -DROOT=<repository> -DCLANG_FORMAT=<program> -P Formatted.cmake
if(NOT ROOT OR NOT CLANG_FORMAT)
  message(FATAL_ERROR "ROOT must name the repository and CLANG_FORMAT the formatter")
endif()

set(FOLDERS bench errordialog framework host hostdb lookup platform plugin requisitions session tests tools)
set(sources "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  list(APPEND sources ${found})
endforeach()
list(SORT sources)

# One call for all files: the formatter names every file and line that differs.
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE result
                ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Files differ from .clang-format (run clang-format -i on them):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files formatted")
