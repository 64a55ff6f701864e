# Renders the icon's SVG as the PNGs menus use at the usual sizes: cmake -DTHEME=<hicolor> -P render.cmake
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(svg "${CMAKE_CURRENT_LIST_DIR}/hicolor/scalable/apps/sunmirrors.svg")
foreach(size 16 22 24 32 48 64 128 256)
  set(png "${THEME}/${size}x${size}/apps/sunmirrors.png")
  get_filename_component(folder "${png}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --output=${png} ${svg}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rsvg-convert could not render ${png}")
  endif()
endforeach()
