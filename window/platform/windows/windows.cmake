# Included from window/platform: paths are that folder's. Windows: SDL's own driver, the canvas in
# a DIB section GDI copies into the window, the console's Ctrl+C, and the font carried inside the
# program.
target_sources(sunmirrors_window PRIVATE windows/platform_choice.cpp windows/display_choice.cpp
                                         windows/display_loss.cpp windows/quit_signals.cpp
                                         windows/failure_report.cpp windows/windows_platform.cpp
                                         windows/dib_canvas.cpp)

include(${PROJECT_SOURCE_DIR}/cmake/printed_font.cmake)
sunmirrors_printed_font(printed_font)
set(carried_font_cpp ${CMAKE_CURRENT_BINARY_DIR}/carried_font_bytes.cpp)
add_custom_command(
  OUTPUT ${carried_font_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${printed_font} -DOUTPUT=${carried_font_cpp}
          -DNAME=CarriedFontBytes -P ${PROJECT_SOURCE_DIR}/cmake/carry_bytes.cmake
  DEPENDS ${printed_font} ${PROJECT_SOURCE_DIR}/cmake/carry_bytes.cmake
  COMMENT "Carrying the font inside the program"
  VERBATIM)
# Made in this folder, where the generated file's rule is.
add_library(sunmirrors_carried_font OBJECT windows/carried_font.cpp ${carried_font_cpp})
target_include_directories(sunmirrors_carried_font PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(sunmirrors_carried_font PRIVATE SDL3::SDL3 SDL3_ttf::SDL3_ttf)
target_link_libraries(sunmirrors_canvas PRIVATE sunmirrors_carried_font)
