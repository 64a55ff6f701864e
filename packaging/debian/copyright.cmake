# Writes the package's machine-readable copyright file (Debian's copyright format 1.0): the
# program's own licence, from LICENSE, and the libraries it carries inside it. A library counts as
# carried when the program was built with it but does not load it: what the program needs is read
# from the program itself, so the file is right whether the system had the library to link or not.
# cmake -DLICENSE=<LICENSE> -DPROGRAM=<ELF program> -DREADELF=<readelf> -DCONTACT=<name <mail>>
#       -DLIBRARIES=<name;soname;copyright;Debian source;...> -DOUTPUT=<file> -P copyright.cmake
cmake_minimum_required(VERSION 3.25)

# Read whole, not as a list of lines: the text has semicolons.
file(READ "${LICENSE}" licence)
if(NOT licence MATCHES "^Copyright \\(C\\) ([^\n]+)\n\n*(.+[^\n])\n*$")
  message(FATAL_ERROR "${LICENSE} does not begin with a 'Copyright (C) ' line and a text")
endif()
set(own_copyright "${CMAKE_MATCH_1}")
# The text under the notice, as a field's continuation lines: a space before each, " ." for a
# blank one.
string(REPLACE "\n" "\n " licence_text " ${CMAKE_MATCH_2}\n")
string(REGEX REPLACE " $" "" licence_text "${licence_text}")
string(REGEX REPLACE "\n \n" "\n .\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n \n" "\n .\n" licence_text "${licence_text}")

execute_process(COMMAND "${READELF}" --dynamic "${PROGRAM}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed_lines "${dynamic}")
set(needed "")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[(.+)\\]$" "\\1" soname "${line}")
  list(APPEND needed "${soname}")
endforeach()
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} needs no shared library: not a dynamically linked program")
endif()

set(carried "")
set(carried_copyright "")
set(carried_sources "")
while(LIBRARIES)
  list(POP_FRONT LIBRARIES name soname copyright source)
  if(NOT soname IN_LIST needed)
    list(APPEND carried "${name}")
    list(APPEND carried_copyright "${copyright}")
    list(APPEND carried_sources "${source}")
  endif()
endwhile()

set(header "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: sunmirrors
Upstream-Contact: ${CONTACT}
")
if(carried)
  # The package as a whole: the program's own code and what was linked into it.
  list(REMOVE_DUPLICATES carried_copyright)
  list(JOIN carried_copyright "\n " holders)
  list(JOIN carried " and " names)
  list(JOIN carried_sources " and " sources)
  string(APPEND header "Copyright: ${own_copyright}
 ${holders}
License: Zlib
Comment: /usr/bin/sunmirrors carries ${names} inside it, linked statically, as
 the system it was built on had none to load. They are under the zlib licence
 below too; the other terms that some of their files are under are listed in
 debian/copyright of Debian's source packages ${sources}, which they are
 built from.
")
endif()

file(WRITE "${OUTPUT}" "${header}
Files: *
Copyright: ${own_copyright}
License: Zlib

License: Zlib
${licence_text}")
