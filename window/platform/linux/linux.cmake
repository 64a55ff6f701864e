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
pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET wayland-client)
# MIT-SHM through xcb: the canvas lives in memory the X server copies from.
pkg_check_modules(XcbShm REQUIRED IMPORTED_TARGET xcb-shm x11-xcb)
# Wayland's shared-memory present, also the Wayland floor client's.
add_library(sunmirrors_wayland_shm STATIC wayland/wayland_shm_present.cpp wayland/wayland_shm_offer.cpp
                                          wayland/sdl_wayland_damage.cpp)
target_include_directories(sunmirrors_wayland_shm PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sunmirrors_wayland_shm PUBLIC SDL2::SDL2 PRIVATE PkgConfig::WaylandClient)
# X11's shared-memory canvas, also the canvas floor client's.
add_library(sunmirrors_x11_framebuffer STATIC x11/x11_framebuffer.cpp)
target_include_directories(sunmirrors_x11_framebuffer PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sunmirrors_x11_framebuffer PUBLIC SDL2::SDL2 PRIVATE X11::X11 PkgConfig::XcbShm)
# kwin's org_kde_plasma_shell keeps a Wayland window off Plasma's task bar; its client code is
# generated from the protocol's XML at build time.
enable_language(C)
find_package(PlasmaWaylandProtocols REQUIRED CONFIG)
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
# A system header to the compilers and clang-tidy: generated code, not this project's.
target_include_directories(sunmirrors_plasma_shell_protocol SYSTEM PUBLIC ${protocols})
target_link_libraries(sunmirrors_plasma_shell_protocol PUBLIC PkgConfig::WaylandClient)
target_sources(sunmirrors_window PRIVATE
               linux/platform_choice.cpp linux/display_choice.cpp linux/quit_signals.cpp
               linux/display_loss.cpp linux/failure_report.cpp
               x11/x11_platform.cpp x11/x11_loss.cpp x11/x11_probe.cpp x11/x11_screen.cpp
               x11/x11_event_memory.cpp x11/x11_presence.cpp
               wayland/wayland_platform.cpp wayland/wayland_seat.cpp wayland/wayland_connection.cpp
               wayland/wayland_present.cpp wayland/wayland_plasma_shell.cpp
               wayland/wayland_window_flags.cpp wayland/wayland_reader.cpp)
target_link_libraries(sunmirrors_window PUBLIC sunmirrors_wayland_shm sunmirrors_x11_framebuffer
                                        PRIVATE X11::X11 X11::Xrandr X11::Xi X11::Xext
                                                PkgConfig::WaylandClient PkgConfig::XcbShm
                                                sunmirrors_plasma_shell_protocol)
target_sources(sunmirrors_canvas PRIVATE linux/font_find.cpp)
target_link_libraries(sunmirrors_canvas PRIVATE Fontconfig::Fontconfig)
# A Vulkan loader without drivers, which SDL loads for a Wayland window without EGL; beside the
# program in the build tree, in a folder of the program's own once installed. That folder is two
# deep under lib/: for a shared object in lib/ or one folder below it CPack's Debian package calls
# ldconfig, which a module loaded by its path does not need.
include(GNUInstallDirs)
add_library(sunmirrors_vulkan_stand_in MODULE wayland/vulkan_stand_in.cpp)
set_target_properties(sunmirrors_vulkan_stand_in PROPERTIES CXX_VISIBILITY_PRESET hidden
                      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(stand_in $<TARGET_FILE_NAME:sunmirrors_vulkan_stand_in>)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE stand_in_folder)
target_compile_definitions(sunmirrors_window PRIVATE SUNMIRRORS_STAND_IN_NAME="${stand_in}"
    SUNMIRRORS_STAND_IN_INSTALLED="${stand_in_folder}/sunmirrors/vulkan/${stand_in}")
install(TARGETS sunmirrors_vulkan_stand_in LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/sunmirrors/vulkan)
add_dependencies(sunmirrors_window sunmirrors_vulkan_stand_in)
