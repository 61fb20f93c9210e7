# A unit template is a Pascal file with holes named in a comment, {@name}, where the unit's input
# goes in, and rows {@include FILE} that stand for the rows of FILE (a path from the template's
# folder). embed_unit_template(NAME SOURCE HEADER) writes HEADER, a C++ header holding
#   NAME_text:  the template's bytes, the included rows in place, each row ended by CR LF whatever
#               the files' own line ends are;
#   NAME_words: the identifiers the text uses, in lower case and sorted: what is left of it once
#               its comments (holes and directives among them), literals and numbers are taken out.
# It runs as CMake configures; an edit of a template or of a file it includes configures again.

# The text of path, its rows ended by LF alone, the last one too.
function(read_unit_rows path out)
  file(READ ${path} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(embed_unit_template name source header)
  get_filename_component(folder ${source} DIRECTORY)
  read_unit_rows(${source} text)
  string(REGEX MATCHALL "{@include [^}]+}" includes "${text}")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "{@include (.+)}" "\\1" path "${include}")
    read_unit_rows(${folder}/${path} rows)
    string(REPLACE "${include}\n" "${rows}" text "${text}")
  endforeach()

  # Comments, literals and numbers out, each as a whole from where it begins: the first of them
  # in the text is taken first, so that a quote in a comment or a brace in a literal is no start.
  string(REGEX REPLACE "{[^}]*}|\\(\\*([^*]|\\*+[^*)])*\\*+\\)|'[^']*'" " " code "${text}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*|[$0-9][A-Za-z0-9_]*" words "${code}")
  list(FILTER words INCLUDE REGEX "^[A-Za-z_]")
  string(TOLOWER "${words}" words)
  list(REMOVE_DUPLICATES words)
  list(SORT words)
  list(JOIN words "\",\n    \"" words)

  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" "\\r\\n\"\n    \"" text "${text}")

  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
  # Written only where it changed, so that configuring again compiles nothing again.
  file(WRITE ${header}.new "#pragma once
// Generated from ${shown} by embed.cmake: edit that file, not this one.

#include <string_view>

inline constexpr std::string_view ${name}_text =
    \"${text}\\r\\n\";

inline constexpr std::string_view ${name}_words[] = {
    \"${words}\"};
")
  configure_file(${header}.new ${header} COPYONLY)
endfunction()
