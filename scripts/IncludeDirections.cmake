# Fails when a source file includes a header of a folder above its own, when two top-level folders
# include each other, or when a folder that must stay free of Qt includes a Qt header.
# Run: cmake -DROOT=<repository> -P IncludeDirections.cmake
#
# The layers, bottom to top. A folder belongs to the longest entry that prefixes it; a file may
# include headers of its own layer and of the layers listed before it.
cmake_policy(VERSION 3.25)

set(LAYERS
  platform/db
  hostdb
  tools
  platform/forms
  platform/report
  platform/report/qt
  platform/qt
  session
  framework
  lookup
  errordialog
  requisitions
  plugin
  host)
# Only these may include Qt.
set(QT_USERS platform/qt platform/report/qt host)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT must name the repository")
endif()

# The layer of a path relative to ROOT, as its index in LAYERS; -1 when it is in none.
function(layer_of path out)
  set(best -1)
  set(best_length 0)
  set(index 0)
  foreach(layer IN LISTS LAYERS)
    string(LENGTH "${layer}" length)
    if((path STREQUAL layer OR path MATCHES "^${layer}/") AND length GREATER best_length)
      set(best ${index})
      set(best_length ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

function(is_qt_user path out)
  set(result FALSE)
  foreach(user IN LISTS QT_USERS)
    if(path MATCHES "^${user}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(failures 0)
set(checked 0)
foreach(layer IN LISTS LAYERS)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(APPEND sources ${files})
endforeach()
list(REMOVE_DUPLICATES sources)

foreach(source IN LISTS sources)
  math(EXPR checked "${checked} + 1")
  layer_of("${source}" own)
  is_qt_user("${source}" qt_allowed)
  get_filename_component(folder "${source}" DIRECTORY)
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "[<\"]([^>\"]+)[>\"]")
      set(header "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    if(header MATCHES "^Q[A-Za-z]*(/|$)" AND NOT qt_allowed)
      message(SEND_ERROR "${source}: includes the Qt header <${header}>; only ${QT_USERS} use Qt")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    # A header next to the file, or a path from the repository's root.
    if(EXISTS "${ROOT}/${folder}/${header}")
      get_filename_component(target "${ROOT}/${folder}/${header}" ABSOLUTE)
    elseif(EXISTS "${ROOT}/${header}")
      get_filename_component(target "${ROOT}/${header}" ABSOLUTE)
    else()
      continue()  # a system or library header
    endif()
    file(RELATIVE_PATH target "${ROOT}" "${target}")
    string(REGEX REPLACE "/.*" "" own_top "${source}")
    string(REGEX REPLACE "/.*" "" their_top "${target}")
    if(NOT own_top STREQUAL their_top)
      set_property(GLOBAL APPEND PROPERTY top_level_includes "${own_top}>${their_top}")
    endif()
    layer_of("${target}" theirs)
    if(theirs GREATER own)
      list(GET LAYERS ${own} own_name)
      list(GET LAYERS ${theirs} their_name)
      message(SEND_ERROR "${source}: includes ${target}: ${own_name} may not depend on ${their_name}, which sits above it")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

# A top-level folder is one room of the house: it may not both include and be included by another.
get_property(top_level_includes GLOBAL PROPERTY top_level_includes)
list(REMOVE_DUPLICATES top_level_includes)
foreach(edge IN LISTS top_level_includes)
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  if("${to}>${from}" IN_LIST top_level_includes AND from STRLESS to)
    message(SEND_ERROR "${from} and ${to} include each other; a layer that sits between their floors needs a top-level folder of its own")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the layers' direction")
endif()
message(STATUS "${checked} files include only downwards; no two top-level folders include each other")
