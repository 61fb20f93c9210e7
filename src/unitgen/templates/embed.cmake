# A unit template is a Pascal file with holes named in a comment, {@name}, where the unit's input
# goes in, and rows {@include FILE} that stand for the rows of FILE (a path from the template's
# folder). embed_unit_template(NAME SOURCE HEADER [TOPICS]) writes HEADER, a C++ header holding
#   NAME_text:  the template's bytes, the included rows in place, each row ended by CR LF whatever
#               the files' own line ends are;
#   NAME_words: the identifiers the text uses, in lower case and sorted: what is left of it once
#               its comments (holes and directives among them), literals and numbers are taken out.
# A template also serves a text with topics. Its rows {@topics PART} stand for nothing, the rows
# from {@without topics} to {@end without topics} are kept without those two, and the rows from
# {@with topics} to {@end with topics} are left out; with TOPICS the header holds the unit of a
# text with topics instead: each {@topics PART} is the rows of topics/PART.pas, the rows without
# topics are left out and the rows with them kept, and the template's helpline (the stored lines)
# is named storedline, since the topics' interface names a variable helpline: the rows written
# for topics alone (topics/, {@with topics}) mean that variable and are taken as they are.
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

# text with each of its rows {@KIND FILE} (KIND include or topics) the rows of folder/FILE.
function(put_unit_rows kind folder text out)
  string(REGEX MATCHALL "{@${kind} [^}]+}" marks "${text}")
  foreach(mark IN LISTS marks)
    string(REGEX REPLACE "{@${kind} (.+)}" "\\1" path "${mark}")
    read_unit_rows(${folder}/${path} rows)
    string(REPLACE "${mark}\n" "${rows}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# text without the rows from each {@KIND topics} to its {@end KIND topics} (KIND with or without).
function(leave_out_rows kind text out)
  set(open "{@${kind} topics}\n")
  set(close "{@end ${kind} topics}\n")
  string(LENGTH "${close}" close_length)
  string(FIND "${text}" "${open}" begin)
  while(begin GREATER -1)
    string(FIND "${text}" "${close}" end)
    math(EXPR after "${end} + ${close_length}")
    string(SUBSTRING "${text}" 0 ${begin} head)
    string(SUBSTRING "${text}" ${after} -1 tail)
    set(text "${head}${tail}")
    string(FIND "${text}" "${open}" begin)
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# text with its rows from each {@with topics} to its {@end with topics} kept, without those two and
# as they are, and its helpline elsewhere named storedline.
function(keep_rows_with_topics text out)
  set(open "{@with topics}\n")
  set(close "{@end with topics}\n")
  string(LENGTH "${open}" open_length)
  string(LENGTH "${close}" close_length)
  set(kept "")
  string(FIND "${text}" "${open}" begin)
  while(begin GREATER -1)
    string(FIND "${text}" "${close}" end)
    math(EXPR inside "${begin} + ${open_length}")
    math(EXPR length "${end} - ${inside}")
    math(EXPR after "${end} + ${close_length}")
    string(SUBSTRING "${text}" 0 ${begin} head)
    string(SUBSTRING "${text}" ${inside} ${length} rows)
    string(SUBSTRING "${text}" ${after} -1 text)
    name_stored_lines("${head}" head)
    string(APPEND kept "${head}${rows}")
    string(FIND "${text}" "${open}" begin)
  endwhile()
  name_stored_lines("${text}" text)
  set(${out} "${kept}${text}" PARENT_SCOPE)
endfunction()

function(name_stored_lines text out)
  string(REGEX REPLACE "(^|[^A-Za-z0-9_])helpline([^A-Za-z0-9_])" "\\1storedline\\2" text
                       "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(embed_unit_template name source header)
  cmake_parse_arguments(PARSE_ARGV 3 arg "TOPICS" "" "")
  get_filename_component(folder ${source} DIRECTORY)
  read_unit_rows(${source} text)
  put_unit_rows(include ${folder} "${text}" text)
  if(arg_TOPICS)
    leave_out_rows(without "${text}" text)
    keep_rows_with_topics("${text}" text)
    string(REGEX REPLACE "{@topics ([^}]+)}" "{@topics topics/\\1.pas}" text "${text}")
    put_unit_rows(topics ${folder} "${text}" text)
  else()
    leave_out_rows(with "${text}" text)
    string(REGEX REPLACE "{@topics [^}]+}\n|{@(end )?without topics}\n" "" text "${text}")
  endif()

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
