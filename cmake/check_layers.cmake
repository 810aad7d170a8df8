# The layer rule, checked from the includes before anything is compiled:
#
#   platform <- tui <- core <- {store, settings, labels, transfer, memo} <- shell <- main
#
# A file of src/<layer>/ may include headers of its own layer and of the layers below it only;
# the subsystems do not include each other (what they share lives in core/). Only platform/
# includes the host's libraries (ncurses, SQLite, libpq, POSIX, the clock). A file that breaks
# the rule fails the build with a message that names the file, the include and the rule.
#
# Run as: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR not set")
endif()

set(below_platform "")
set(below_tui platform)
set(below_core tui platform)
set(subsystems store settings labels transfer memo)
foreach(s IN LISTS subsystems)
  set(below_${s} core tui platform)
endforeach()
set(below_shell ${subsystems} core tui platform)
set(layers platform tui core ${subsystems} shell)

# Host headers that only the platform may include.
set(host_headers_regex
    "^(sqlite3\\.h|libpq-fe\\.h|n?curses[a-z]*\\.h|ncursesw/.*|unistd\\.h|fcntl\\.h|dirent\\.h|spawn\\.h|signal\\.h|csignal|poll\\.h|pthread\\.h|termios\\.h|time\\.h|ctime|chrono|thread|sys/.*)$")

set(errors "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  set(allowed ${layer} ${below_${layer}})
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
        string(REGEX MATCH "^[a-z_]+/" top "${header}")
        string(REGEX REPLACE "/$" "" top "${top}")
        if(top STREQUAL "")
          continue()
        endif()
        list(FIND layers "${top}" is_layer)
        if(is_layer GREATER -1)
          list(FIND allowed "${top}" ok)
          if(ok EQUAL -1)
            string(REPLACE ";" ", " allowed_text "${allowed}")
            string(APPEND errors
                   "  src/${rel} includes \"${header}\": ${layer}/ may include only ${allowed_text}\n")
          endif()
        endif()
      elseif(NOT layer STREQUAL "platform" AND header MATCHES "${host_headers_regex}")
        string(APPEND errors
               "  src/${rel} includes <${header}>: only platform/ uses the host's libraries\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Layer rule broken (platform <- tui <- core <- subsystems <- shell):\n${errors}")
endif()
