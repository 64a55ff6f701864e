# The copyright file names what the program carries inside it, and only that: a library counts as
# carried when the program does not load it. Told of libraries by names the program loads
# (libc.so.6, as every program here does) or does not (names no program has).
# cmake -DSOURCE=<source dir> -DPROGRAM=<program> -DREADELF=<readelf> -DSCRATCH=<dir> -P
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${SCRATCH}")
file(STRINGS "${SOURCE}/LICENSE" notice LIMIT_COUNT 1)
string(REPLACE "Copyright (C) " "" own "${notice}")

set(loaded Loaded libc.so.6 "2001 Loaded's holder" loaded-source)
# Two with one holder: the holder is named once.
set(carried One libsunmirrors-none.so.0 "2002 Carried's holder" one-source
            Two libsunmirrors-none.so.1 "2002 Carried's holder" two-source)
# Each case: the libraries the file is told of; how the header goes on after Upstream-Contact
# (nothing, or the whole package's copyright and licence and a comment), and what the comment
# names.
set(none_libraries "")
set(loaded_libraries ${loaded})
set(carried_libraries ${carried})
set(both_libraries ${loaded} ${carried})
set(carried_start "Copyright: ${own}\n 2002 Carried's holder\nLicense: Zlib\nComment: ")
set(carried_names "One and Two" "one-source and two-source")

foreach(case none loaded carried both)
  set(output "${SCRATCH}/${case}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DLICENSE=${SOURCE}/LICENSE" "-DPROGRAM=${PROGRAM}"
                          "-DREADELF=${READELF}" "-DCONTACT=Someone <someone@example.org>"
                          "-DLIBRARIES=${${case}_libraries}" "-DOUTPUT=${output}"
                          -P "${SOURCE}/packaging/debian/copyright.cmake" RESULT_VARIABLE failed)
  if(failed)
    message(SEND_ERROR "${case}: copyright.cmake failed")
    continue()
  endif()
  file(READ "${output}" written)
  set(own_paragraph "\n\nFiles: *\nCopyright: ${own}\nLicense: Zlib\n\nLicense: Zlib\n")
  string(FIND "${written}" "${own_paragraph}" own_at)
  if(own_at LESS 0)
    message(SEND_ERROR "${case}: the program's own paragraph is not as it should be:\n${written}")
    continue()
  endif()
  # The header after Upstream-Contact, up to the blank line before the program's own paragraph.
  math(EXPR header_length "${own_at} + 1")
  string(SUBSTRING "${written}" 0 ${header_length} header)
  string(REGEX REPLACE "^.*Upstream-Contact: Someone <someone@example.org>\n" "" rest "${header}")
  if(case MATCHES "carried|both")
    string(FIND "${rest}" "${carried_start}" start_at)
    if(NOT start_at EQUAL 0)
      message(SEND_ERROR "${case}: the header goes on\n${rest}\nnot with\n${carried_start}")
    endif()
    foreach(named IN LISTS carried_names)
      string(FIND "${rest}" "${named}" named_at)
      if(named_at LESS 0)
        message(SEND_ERROR "${case}: the header does not name ${named}:\n${rest}")
      endif()
    endforeach()
    if(rest MATCHES "Loaded|loaded-source")
      message(SEND_ERROR "${case}: the header names a library the program loads:\n${rest}")
    endif()
  elseif(NOT rest STREQUAL "")
    message(SEND_ERROR "${case}: nothing is carried, yet the header goes on:\n${rest}")
  endif()
endforeach()
