# Renders the icon's SVG afresh and compares every PNG with the committed one.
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
foreach(png ${rendered})
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${png}"
                          "${SOURCE}/share/icons/hicolor/${png}" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "share/icons/hicolor/${png} is not the SVG as rendered now: "
                        "cmake --build <build> --target icons")
  endif()
endforeach()
