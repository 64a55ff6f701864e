# The one line the program prints, and the font cut down to its glyphs: what the browser and
# Windows carry inside the program, a few kilobytes instead of hundreds.
set(SUNMIRRORS_PRINTED_TEXT "Press Esc key to EXIT")

# Sets the variable named by out to the cut-down font's path, made at build time.
function(sunmirrors_printed_font out)
  find_file(SUNMIRRORS_FULL_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_program(PYFTSUBSET pyftsubset REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(font "${PROJECT_BINARY_DIR}/font/sunmirrors.ttf")
  add_custom_command(
    OUTPUT "${font}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/font"
    COMMAND "${PYFTSUBSET}" "${SUNMIRRORS_FULL_FONT}" "--text=${SUNMIRRORS_PRINTED_TEXT}"
            "--output-file=${font}" --drop-tables+=FFTM
    DEPENDS "${SUNMIRRORS_FULL_FONT}"
    COMMENT "Subsetting the font to the printed line"
    VERBATIM)
  set(${out} "${font}" PARENT_SCOPE)
endfunction()
