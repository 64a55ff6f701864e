# Renders the icon's SVG afresh and compares every PNG with the committed one, as pixels: the same
# size, and no pixel's premultiplied colour or alpha more than Tolerance (of 255) away. Renderers'
# versions round a pixel's edge differently (rsvg 2.60 and 2.63 by 1 against 2.54, which rendered
# the committed PNGs), and write other bytes for the same pixels; an edit of the SVG left
# unrendered moves an edge or changes a colour by far more.
set(Tolerance 8)
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DTHEME=${SCRATCH}
                        -P "${SOURCE}/share/icons/render.cmake" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "rendering the icon failed")
endif()
file(GLOB_RECURSE rendered RELATIVE "${SCRATCH}" "${SCRATCH}/*.png")
file(GLOB_RECURSE committed RELATIVE "${SOURCE}/share/icons/hicolor"
     "${SOURCE}/share/icons/hicolor/*.png")
list(SORT rendered)
list(SORT committed)
if(NOT rendered STREQUAL committed)
  message(FATAL_ERROR "rendered ${rendered}, but share/icons/hicolor holds ${committed}")
endif()
find_program(PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PYTHON3 python3 REQUIRED)
foreach(png ${rendered})
  execute_process(COMMAND "${PYTHON3}" "${CMAKE_CURRENT_LIST_DIR}/png_pixels.py" ${Tolerance}
                          "${SOURCE}/share/icons/hicolor/${png}" "${SCRATCH}/${png}"
                  RESULT_VARIABLE differs OUTPUT_VARIABLE how
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(differs)
    message(FATAL_ERROR "share/icons/hicolor/${png} is not the SVG as rendered now (${how}): "
                        "cmake --build <build> --target icons")
  endif()
endforeach()
