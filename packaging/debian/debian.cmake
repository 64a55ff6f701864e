# What Debian wants beside the program in /usr/share/doc/sunmirrors: the copyright file and, the
# package being native (its version has no Debian revision), its changelog as changelog.gz.
# Included by the top-level CMakeLists after the program's own install rules.
set(debian_source ${CMAKE_CURRENT_LIST_DIR})

# -n leaves the name and time out of the gzip header, so rebuilds give the same bytes.
add_custom_command(OUTPUT changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${debian_source}/changelog .
                   COMMAND gzip -9nf changelog
                   DEPENDS ${debian_source}/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The libraries that may be linked into the program rather than loaded: name, the shared library
# it needs when it loads it, the copyright, and Debian's source package it is built from. Only
# those this build links count; all are under the zlib licence, as the program is.
set(debian_libraries "")
if(TARGET SDL3::SDL3)
  list(APPEND debian_libraries SDL3 libSDL3.so.0 "1997-2025 Sam Lantinga <slouken@libsdl.org>"
       libsdl3)
endif()
if(TARGET SDL3_ttf::SDL3_ttf)
  list(APPEND debian_libraries SDL3_ttf libSDL3_ttf.so.0
       "1997-2025 Sam Lantinga <slouken@libsdl.org>" libsdl3-ttf)
endif()
# Written once the program is installed, from what that program needs; file(INSTALL) heeds
# DESTDIR and lists the file in the install manifest.
if(NOT CMAKE_READELF)
  message(FATAL_ERROR "debian: no readelf (binutils) to tell what the program links")
endif()
file(CONFIGURE OUTPUT debian_copyright.cmake @ONLY CONTENT [[
set(program "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/sunmirrors")
execute_process(COMMAND "@CMAKE_COMMAND@" "-DLICENSE=@PROJECT_SOURCE_DIR@/LICENSE"
                        "-DPROGRAM=${program}" "-DREADELF=@CMAKE_READELF@"
                        "-DCONTACT=@CPACK_PACKAGE_CONTACT@" "-DLIBRARIES=@debian_libraries@"
                        "-DOUTPUT=@PROJECT_BINARY_DIR@/copyright"
                        -P "@debian_source@/copyright.cmake" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "writing the copyright file failed")
endif()
file(INSTALL "@PROJECT_BINARY_DIR@/copyright"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DOCDIR@")
]])
install(SCRIPT ${PROJECT_BINARY_DIR}/debian_copyright.cmake)
