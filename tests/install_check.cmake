# Installs the build into a scratch prefix and checks that the program, its menu entry, its icon,
# its metainfo, its manual page, its copyright file and its changelog land there.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(icons share/icons/hicolor/scalable/apps/sunmirrors.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND icons share/icons/hicolor/${size}x${size}/apps/sunmirrors.png)
endforeach()
foreach(file bin/sunmirrors
             share/applications/sunmirrors.desktop ${icons}
             share/metainfo/org.example.sunmirrors.metainfo.xml share/man/man6/sunmirrors.6.gz
             share/doc/sunmirrors/copyright share/doc/sunmirrors/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

# Each PNG is as large as the folder it sits in says: menus pick them by that name.
foreach(size 16 22 24 32 48 64 128 256)
  file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/sunmirrors.png" header LIMIT 24 HEX)
  math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${header}" 32 16 dimensions)
  string(REGEX REPLACE "^0x" "" digits "${expected}")
  string(LENGTH "${digits}" length)
  math(EXPR padding "8 - ${length}")
  string(REPEAT "0" ${padding} zeros)
  set(wanted "${zeros}${digits}${zeros}${digits}")
  if(NOT dimensions STREQUAL wanted)
    message(FATAL_ERROR "the ${size}x${size} icon's header says ${dimensions}, not ${wanted}")
  endif()
endforeach()

set(entry "${PREFIX}/share/applications/sunmirrors.desktop")
file(STRINGS "${entry}" lines)
foreach(wanted "[Desktop Entry]" "Type=Application" "Exec=sunmirrors" "Icon=sunmirrors")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks '${wanted}'")
  endif()
endforeach()
