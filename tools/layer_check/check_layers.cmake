# The layers depend one way: base <- store <- core <- documents <- desktop. A file of a layer may
# include headers of its own layer and of those below it, never of one above: store knows nothing
# of core, core nothing of documents or the shell. This check reads every #include "layer/..." of
# the C++ files under each layer's folder (its tests included) and fails, naming each offending
# line, when one reaches upward.
#
# Run: cmake -DSOURCE_DIR=<tree> -P check_layers.cmake  (a CTest runs it on the source tree, and once
# on a small tree that breaks the rule, which it must refuse).

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(layers base store core documents desktop)
set(violations "")
set(checked 0)
foreach(rank RANGE 0 4)
  list(GET layers ${rank} layer)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.h)
  # The front end's packages are no C++ of ours.
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"([a-z_]+)/")
        list(FIND layers ${CMAKE_MATCH_1} included)
        if(included GREATER rank)
          file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
          string(STRIP "${line}" line)
          list(APPEND violations "  ${shown} (${layer}): ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no C++ files under ${SOURCE_DIR}")
endif()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "includes from a higher layer:\n${text}")
endif()
message(STATUS "${checked} files, every include within its layer or below")
