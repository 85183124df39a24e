# The layers depend one way: base <- store <- core <- documents <- desktop. A file of a layer may
# include headers of its own layer and of those below it, never of one above: store knows nothing
# of core, core nothing of documents or the shell. And SQL lives in store/: the layers above it
# hold no statement and prepare none, they call the store's rows and queries.
#
# This check reads every C++ file under each layer's folder and fails, naming each offending line,
# where an #include "layer/..." reaches upward, or where a file above the store (its tests aside,
# which may write a row the program never would) holds the start of a statement in a string or
# prepares one.
#
# Run: cmake -DSOURCE_DIR=<tree> -P check_layers.cmake  (a CTest runs it on the source tree, and on
# small trees that break each rule, which it must refuse).

cmake_policy(SET CMP0007 NEW)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(layers base store core documents desktop)
set(store_rank 1)
# A statement's leading words inside a string literal, or a statement being prepared: from a
# literal or from a name that says it holds SQL (a service's own prepare step is no statement).
set(statement_words "SELECT |INSERT INTO |UPDATE [a-z_]+ SET |DELETE FROM |WHERE |CREATE (TABLE|INDEX|TRIGGER|VIEW) |DROP (TABLE|INDEX|TRIGGER|VIEW) |ALTER TABLE |PRAGMA |BEGIN (IMMEDIATE|DEFERRED)")
set(sql_line "\"[^\"]*(${statement_words})|(\\.|->)prepare\\([ \t]*(\"|[A-Za-z_:]*([sS]ql|SQL))|sqlite3_[a-z_]+\\(")

set(violations "")
set(checked 0)
foreach(rank RANGE 0 4)
  list(GET layers ${rank} layer)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.h)
  # The front end's packages are no C++ of ours.
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"([a-z_]+)/")
        list(FIND layers ${CMAKE_MATCH_1} included)
        if(included GREATER rank)
          string(STRIP "${line}" line)
          list(APPEND violations "  ${shown} (${layer}): ${line}")
        endif()
      endif()
    endforeach()
    if(rank GREATER store_rank AND NOT file MATCHES "/tests/")
      file(STRINGS ${file} lines REGEX "${sql_line}")
      foreach(line IN LISTS lines)
        # Shown without its semicolons, which would split it into list elements.
        string(REPLACE ";" "" line "${line}")
        string(STRIP "${line}" line)
        list(APPEND violations "  ${shown} (${layer}, SQL above the store): ${line}")
      endforeach()
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no C++ files under ${SOURCE_DIR}")
endif()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "layer rule broken:\n${text}")
endif()
message(STATUS "${checked} files, every include within its layer or below, no SQL above the store")
