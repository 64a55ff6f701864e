# The Windows program as it ships: its manifest, icon and version in its resources, the GUI
# subsystem, no DLL but Windows' own, and from it a zip and a per-user NSIS installer.
# Included by the top-level CMakeLists for WIN32 builds, once window/ has made `sunmirrors`.
if(NOT TARGET sunmirrors)
  message(STATUS "windows: no program target yet, so no zip or installer")
  return()
endif()

set(windows_source ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(windows_root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(windows_binary ${CMAKE_BINARY_DIR}/packaging)
set(SUNMIRRORS_TITLE "Sun-tracking mirrors")
set(SUNMIRRORS_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(SUNMIRRORS_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(windows_package sunmirrors-${PROJECT_VERSION}-windows-x86_64)

find_program(SUNMIRRORS_ICOTOOL icotool REQUIRED)
find_program(SUNMIRRORS_MAKENSIS makensis REQUIRED)
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "windows: no strip for mingw-w64 (binutils-mingw-w64-x86-64)")
endif()

# The icon from the theme's PNGs; 256 pixels stay PNG inside the .ico, as Windows Vista on reads.
set(windows_icon ${windows_binary}/sunmirrors.ico)
set(windows_icon_pngs "")
foreach(size 16 24 32 48 64 128)
  list(APPEND windows_icon_pngs ${windows_root}/share/icons/hicolor/${size}x${size}/apps/sunmirrors.png)
endforeach()
set(windows_icon_large ${windows_root}/share/icons/hicolor/256x256/apps/sunmirrors.png)
add_custom_command(OUTPUT ${windows_icon}
                   COMMAND ${SUNMIRRORS_ICOTOOL} --create --output=${windows_icon}
                           ${windows_icon_pngs} --raw=${windows_icon_large}
                   DEPENDS ${windows_icon_pngs} ${windows_icon_large} VERBATIM)
add_custom_target(sunmirrors_icon DEPENDS ${windows_icon})

set(SUNMIRRORS_ICON ${windows_icon})
set(SUNMIRRORS_MANIFEST ${windows_binary}/sunmirrors.manifest)
configure_file(${windows_source}/sunmirrors.manifest.in ${SUNMIRRORS_MANIFEST} @ONLY)
configure_file(${windows_source}/sunmirrors.rc.in ${windows_binary}/sunmirrors.rc @ONLY)
enable_language(RC)
target_sources(sunmirrors PRIVATE ${windows_binary}/sunmirrors.rc)
set_source_files_properties(${windows_binary}/sunmirrors.rc PROPERTIES
                            OBJECT_DEPENDS "${windows_icon};${SUNMIRRORS_MANIFEST}")
add_dependencies(sunmirrors sunmirrors_icon)
# The GCC runtime and winpthread linked in (window/ makes it a window program, -mwindows).
target_link_options(sunmirrors PRIVATE -static -static-libgcc -static-libstdc++)

# The program's own licence, and those of what is built into it: Debian's copyright files of the
# sources the libraries are built from (scripts/windows keeps them in the prefix) and of the font.
set(windows_licences
    sunmirrors ${windows_root}/LICENSE
    SDL3 ${SUNMIRRORS_WINDOWS_DEPS}/share/doc/libsdl3/copyright
    SDL3_ttf ${SUNMIRRORS_WINDOWS_DEPS}/share/doc/libsdl3-ttf/copyright
    FreeType ${SUNMIRRORS_WINDOWS_DEPS}/share/doc/freetype/copyright
    HarfBuzz ${SUNMIRRORS_WINDOWS_DEPS}/share/doc/harfbuzz/copyright
    DejaVu /usr/share/doc/fonts-dejavu-core/copyright)

# The folder the zip holds, which the installer copies from.
set(windows_stage ${CMAKE_BINARY_DIR}/${windows_package})
configure_file(${windows_source}/readme.txt.in ${windows_binary}/readme.txt @ONLY NEWLINE_STYLE CRLF)
set(windows_stage_files ${windows_stage}/sunmirrors.exe ${windows_stage}/readme.txt)
set(windows_stage_commands
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage}/licences
    COMMAND ${CMAKE_STRIP} -o ${windows_stage}/sunmirrors.exe $<TARGET_FILE:sunmirrors>
    COMMAND ${CMAKE_COMMAND} -E copy ${windows_binary}/readme.txt ${windows_stage})
set(windows_licence_sources "")
while(windows_licences)
  list(POP_FRONT windows_licences name path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "windows: ${path} is missing (scripts/windows makes it)")
  endif()
  list(APPEND windows_licence_sources ${path})
  list(APPEND windows_stage_files ${windows_stage}/licences/${name}.txt)
  list(APPEND windows_stage_commands
       COMMAND ${CMAKE_COMMAND} -E copy ${path} ${windows_stage}/licences/${name}.txt)
endwhile()
add_custom_command(OUTPUT ${windows_stage_files} ${windows_stage_commands}
                   DEPENDS sunmirrors ${windows_binary}/readme.txt ${windows_licence_sources}
                   VERBATIM)

set(windows_zip ${CMAKE_BINARY_DIR}/${windows_package}.zip)
add_custom_command(OUTPUT ${windows_zip}
                   COMMAND ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip -- ${windows_package}
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                   DEPENDS ${windows_stage_files} VERBATIM)

set(windows_installer ${CMAKE_BINARY_DIR}/${windows_package}-setup.exe)
add_custom_command(OUTPUT ${windows_installer}
                   COMMAND ${SUNMIRRORS_MAKENSIS} -V2 -INPUTCHARSET UTF8
                           -DVERSION=${PROJECT_VERSION} "-DTITLE=${SUNMIRRORS_TITLE}"
                           -DSTAGE=${windows_stage} -DICON=${windows_icon}
                           -DOUTFILE=${windows_installer} ${windows_source}/installer.nsi
                   DEPENDS ${windows_source}/installer.nsi ${windows_stage_files} ${windows_icon}
                   VERBATIM)
add_custom_target(windows_packages ALL DEPENDS ${windows_zip} ${windows_installer})
