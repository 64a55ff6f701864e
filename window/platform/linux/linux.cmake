# Included from window/platform: paths are that folder's.
# Linux desktops: X11 and Wayland, each behind the platform face, and what ends the program when
# the display goes away; fontconfig finds the font.
# X11's RandR tells which monitor the window covers and XInput2 whether the pointer really moved;
# libwayland-client asks a compositor for its seat before SDL's Wayland driver starts. SYNC's
# alarms (libXext) wake the program to look again at a window no window manager has shown yet.
find_package(X11 REQUIRED)
if(NOT X11_Xrandr_FOUND OR NOT X11_Xi_FOUND OR NOT X11_Xext_FOUND)
  message(FATAL_ERROR "the X11 window needs RandR, XInput2 and SYNC (libxrandr-dev, libxi-dev, libxext-dev)")
endif()
find_package(PkgConfig REQUIRED)
# The versions are the oldest the program is built and tested with (Debian 12's).
pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET wayland-client>=1.21)
# MIT-SHM through xcb: the canvas lives in memory the X server copies from.
pkg_check_modules(XcbShm REQUIRED IMPORTED_TARGET xcb-shm>=1.15 x11-xcb>=1.8)
# Wayland's shared-memory present, also the Wayland floor client's.
add_library(sunmirrors_wayland_shm STATIC wayland/wayland_shm_present.cpp wayland/wayland_shm_offer.cpp)
target_include_directories(sunmirrors_wayland_shm PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sunmirrors_wayland_shm PUBLIC SDL3::SDL3 PRIVATE PkgConfig::WaylandClient)
# X11's shared-memory canvas, also the canvas floor client's.
add_library(sunmirrors_x11_framebuffer STATIC x11/x11_framebuffer.cpp)
target_include_directories(sunmirrors_x11_framebuffer PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sunmirrors_x11_framebuffer PUBLIC SDL3::SDL3 PRIVATE X11::X11 PkgConfig::XcbShm)
# kwin's org_kde_plasma_shell keeps a Wayland window off Plasma's task bar; its client code is
# generated from the protocol's XML at build time.
enable_language(C)
find_package(PlasmaWaylandProtocols 1.10 REQUIRED CONFIG)
pkg_get_variable(WaylandScanner wayland-scanner wayland_scanner)
set(plasma_shell_xml ${PLASMA_WAYLAND_PROTOCOLS_DIR}/plasma-shell.xml)
set(protocols ${CMAKE_CURRENT_BINARY_DIR}/protocols)
add_custom_command(
  OUTPUT ${protocols}/plasma-shell-client-protocol.h ${protocols}/plasma-shell-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${protocols}
  COMMAND ${WaylandScanner} client-header ${plasma_shell_xml}
          ${protocols}/plasma-shell-client-protocol.h
  COMMAND ${WaylandScanner} private-code ${plasma_shell_xml} ${protocols}/plasma-shell-protocol.c
  DEPENDS ${plasma_shell_xml} VERBATIM)
add_library(sunmirrors_plasma_shell_protocol STATIC ${protocols}/plasma-shell-protocol.c
                                                    ${protocols}/plasma-shell-client-protocol.h)
# A system header to the compilers and clang-tidy, and no warnings as errors: generated code, not
# this project's.
target_include_directories(sunmirrors_plasma_shell_protocol SYSTEM PUBLIC ${protocols})
set_target_properties(sunmirrors_plasma_shell_protocol PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
target_link_libraries(sunmirrors_plasma_shell_protocol PUBLIC PkgConfig::WaylandClient)
target_sources(sunmirrors_window PRIVATE
               linux/platform_choice.cpp linux/display_choice.cpp linux/quit_signals.cpp
               linux/display_loss.cpp linux/failure_report.cpp
               x11/x11_platform.cpp x11/x11_loss.cpp x11/x11_probe.cpp x11/x11_screen.cpp
               x11/x11_presence.cpp
               wayland/wayland_platform.cpp wayland/wayland_seat.cpp wayland/wayland_connection.cpp
               wayland/wayland_plasma_shell.cpp wayland/wayland_reader.cpp)
target_link_libraries(sunmirrors_window PUBLIC sunmirrors_wayland_shm sunmirrors_x11_framebuffer
                                        PRIVATE X11::X11 X11::Xrandr X11::Xi X11::Xext
                                                PkgConfig::WaylandClient PkgConfig::XcbShm
                                                sunmirrors_plasma_shell_protocol)
target_sources(sunmirrors_canvas PRIVATE linux/font_find.cpp)
target_link_libraries(sunmirrors_canvas PRIVATE Fontconfig::Fontconfig)
