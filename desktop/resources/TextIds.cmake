# cmake -DSOURCE=program.strings -DOUTPUT=TextIds.h -P TextIds.cmake
#
# Writes the header of named text ids from the program's string table, so
# that an id and its English text live in one place and a text the code
# names but the table lacks fails to compile. Every entry of the table must
# carry a name; a name may stand only once.

cmake_minimum_required(VERSION 3.25)

# Texts hold semicolons, CMake's list separator: they are taken out
# before the lines are made a list.
file(READ "${SOURCE}" source)
string(REPLACE ";" "," source "${source}")
string(REPLACE "\n" ";" lines "${source}")
set(entries "")
set(names "")
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([0-9]+)[ \t]+([A-Za-z][A-Za-z0-9]*)[ \t]+\"")
    message(FATAL_ERROR "${SOURCE}:${line_number}: an entry without a name: ${line}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  if(name IN_LIST names)
    message(FATAL_ERROR "${SOURCE}:${line_number}: the name ${name} stands twice")
  endif()
  list(APPEND names ${name})
  string(APPEND entries "    kText${name} = ${id},\n")
endforeach()

set(content "// Made at build time from desktop/resources/strings/program.strings by
// desktop/resources/TextIds.cmake; edit the table, not this file.
#pragma once

namespace kelvo::resources {

// Every text of the program's string table by its name there.
enum TextId : int {
${entries}};

}  // namespace kelvo::resources
")
# Rewritten only when it changes, so that a new comment in the table does
# not rebuild everything.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
