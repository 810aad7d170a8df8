# The layer rule, checked from the includes before anything is compiled:
#
#   platform/host <- platform/keyed <- platform/machine <- platform/terminal
#   platform (all but terminal) <- tui <- core <- {lists, settings, labels, transfer, memo}
#     <- shell <- main
#
# A file may include headers of its own layer and of the layers below it only; the subsystems
# do not include each other (what they share lives in core/); only main.cpp chooses a front
# end (platform/terminal). Only platform/ includes the host's libraries (ncurses, SQLite, libpq,
# POSIX, the clock).
#
# Every spelling of an include is resolved before it is judged: "x.h" beside the including
# file, "../shell/program.h", <shell/program.h> and "lists/browse.h" all name a file of src/ and
# count as that file's layer; a name that is no file of src/ ("sqlite3.h", <unistd.h>) is a
# header of the host. A file that breaks the rule fails the build with a message that names the
# file, the include and the rule.
#
# Run as: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR not set")
endif()
cmake_path(SET src NORMALIZE "${SOURCE_DIR}/")

set(rooms platform/host platform/keyed platform/machine platform/terminal)
set(subsystems lists settings labels transfer memo)
set(layers ${rooms} tui core ${subsystems} shell main)

set(below_platform/host "")
set(below_platform/keyed platform/host)
set(below_platform/machine platform/keyed platform/host)
set(below_platform/terminal platform/machine platform/keyed platform/host)
set(below_tui platform/machine platform/keyed platform/host)
set(below_core tui ${below_tui})
foreach(s IN LISTS subsystems)
  set(below_${s} core ${below_core})
endforeach()
set(below_shell ${subsystems} ${below_core} core)
set(below_main shell ${below_shell} platform/terminal)

# Host headers that only the platform may include.
set(host_headers_regex
    "^(sqlite3\\.h|sqlite3ext\\.h|libpq-fe\\.h|libpq/.*|pg_config.*|postgres.*|n?curses[a-z]*\\.h|ncursesw/.*|term\\.h|cairo.*|pango.*|unistd\\.h|fcntl\\.h|dirent\\.h|dlfcn\\.h|spawn\\.h|signal\\.h|csignal|poll\\.h|pthread\\.h|termios\\.h|time\\.h|ctime|chrono|thread|sys/.*)$")

# The layer of a path relative to src/ ("" for none).
function(layer_of rel out)
  set(result "")
  if(rel STREQUAL "main.cpp")
    set(result main)
  elseif(rel MATCHES "^platform/([a-z_]+)/")
    set(result "platform/${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^([a-z_]+)/")
    list(FIND layers "${CMAKE_MATCH_1}" found)
    if(found GREATER -1)
      set(result "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The file of src/ an include names, relative to src/, or "" when it names none.
function(resolve_include file header quoted out)
  set(result "")
  get_filename_component(dir "${file}" DIRECTORY)
  set(candidates "${src}${header}")
  if(quoted)
    list(PREPEND candidates "${dir}/${header}")
  endif()
  foreach(candidate IN LISTS candidates)
    cmake_path(SET path NORMALIZE "${candidate}")
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      cmake_path(IS_PREFIX src "${path}" NORMALIZE inside)
      if(inside)
        file(RELATIVE_PATH result "${src}" "${path}")
        break()
      endif()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(errors "")
file(GLOB_RECURSE files "${src}*.h" "${src}*.cpp")
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${src}" "${file}")
  layer_of("${rel}" layer)
  if(layer STREQUAL "")
    string(APPEND errors "  src/${rel}: a file outside every layer\n")
    continue()
  endif()
  set(allowed ${layer} ${below_${layer}})
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
    set(quoted FALSE)
    set(spelled "<${header}>")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
      set(quoted TRUE)
      set(spelled "\"${header}\"")
    endif()
    resolve_include("${file}" "${header}" ${quoted} target)
    if(NOT target STREQUAL "")
      layer_of("${target}" target_layer)
      list(FIND allowed "${target_layer}" ok)
      if(ok EQUAL -1)
        string(REPLACE ";" ", " allowed_text "${allowed}")
        string(APPEND errors
               "  src/${rel} includes ${spelled} (src/${target}): ${layer}/ may include only ${allowed_text}\n")
      endif()
    elseif(NOT layer MATCHES "^platform/")
      get_filename_component(base "${header}" NAME)
      if(header MATCHES "${host_headers_regex}" OR base MATCHES "${host_headers_regex}")
        string(APPEND errors
               "  src/${rel} includes ${spelled}: only platform/ uses the host's libraries\n")
      elseif(quoted)
        string(APPEND errors
               "  src/${rel} includes ${spelled}: no file of src/ has that name\n")
      endif()
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR
          "Layer rule broken (platform: host <- keyed <- machine <- terminal; platform <- tui <- core <- subsystems <- shell <- main):\n${errors}")
endif()
