# The canvas's own sources, shared by the desktop and the browser builds; each adds how its font is
# found.
set(sunmirrors_canvas_sources
    ${CMAKE_CURRENT_LIST_DIR}/canvas_surface.cpp ${CMAKE_CURRENT_LIST_DIR}/changed_tiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strip_deferral.cpp ${CMAKE_CURRENT_LIST_DIR}/segment_memo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printed_line.cpp ${CMAKE_CURRENT_LIST_DIR}/font.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scaled_surface.cpp)
