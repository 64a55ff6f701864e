# The browser platform, built with emscripten: the same field and Form1, a canvas on SDL's software
# renderer, and the page's own event and present glue. scripts/web makes the prefix with SDL3,
# freetype and SDL3_ttf and builds this into build-web/site.
set(SUNMIRRORS_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps"
    CACHE PATH "Prefix with SDL3, freetype and SDL3_ttf built by emscripten")
list(PREPEND CMAKE_FIND_ROOT_PATH "${SUNMIRRORS_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${SUNMIRRORS_WEB_DEPS}")
find_package(SDL3 3.2 REQUIRED CONFIG)
find_package(SDL3_ttf 3.2 REQUIRED CONFIG)

add_subdirectory(field)
include(window/form_sources.cmake)
add_library(sunmirrors_form STATIC ${sunmirrors_form_sources})
target_link_libraries(sunmirrors_form PUBLIC sunmirrors_surface sunmirrors_field)

# The desktop's canvas, with the font the page carries instead of one found by fontconfig.
include(window/canvas/canvas_sources.cmake)
add_library(sunmirrors_canvas STATIC ${sunmirrors_canvas_sources} window/web/web_font.cpp
                                     window/web/page_surface.cpp)
target_include_directories(sunmirrors_canvas PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sunmirrors_canvas PUBLIC sunmirrors_surface SDL3::SDL3-static
                                               SDL3_ttf::SDL3_ttf-static)

# Only the glyphs the program prints, so the font adds a few kilobytes, not hundreds.
include(cmake/printed_font.cmake)
sunmirrors_printed_font(web_font)
add_custom_target(sunmirrors_web_font DEPENDS "${web_font}")

set(site "${PROJECT_BINARY_DIR}/site")
add_executable(sunmirrors window/web/web_session.cpp window/web/web_main.cpp)
target_link_libraries(sunmirrors PRIVATE sunmirrors_canvas sunmirrors_form)
add_dependencies(sunmirrors sunmirrors_web_font)
set(exported _sunmirrors_start _sunmirrors_move _sunmirrors_press _sunmirrors_key
             _sunmirrors_resize _sunmirrors_ended _sunmirrors_frames _sunmirrors_show)
list(JOIN exported "," exported)
target_link_options(
  sunmirrors PRIVATE
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/window/web/glue.js"
  "SHELL:--embed-file ${web_font}@/sunmirrors/font.ttf"
  "-sEXPORTED_FUNCTIONS=${exported}"
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0 -sMALLOC=emmalloc)
set_target_properties(sunmirrors PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js"
                      LINK_DEPENDS "${PROJECT_SOURCE_DIR}/window/web/glue.js;${web_font}")

# The rest of the site: the page, its manifest, the theme's icons and the service worker, stamped
# with the build's version (site.cmake), made again when the program or any of them changes.
set(site_parts index.html sunmirrors.webmanifest service_worker.js)
file(GLOB site_icons CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/share/icons/hicolor/*/apps/sunmirrors.png")
set(site_outputs ${site_parts})
list(TRANSFORM site_outputs PREPEND "${site}/")
list(TRANSFORM site_parts PREPEND "${PROJECT_SOURCE_DIR}/window/web/")
add_custom_command(
  OUTPUT ${site_outputs}
  BYPRODUCTS "${site}/icons"
  COMMAND ${CMAKE_COMMAND} "-DSOURCE=${PROJECT_SOURCE_DIR}" "-DSITE=${site}"
          -P "${PROJECT_SOURCE_DIR}/window/web/site.cmake"
  DEPENDS sunmirrors ${site_parts} ${site_icons} "${PROJECT_SOURCE_DIR}/window/web/site.cmake"
  COMMENT "Stamping the site with its build's version"
  VERBATIM)
add_custom_target(sunmirrors_site ALL DEPENDS ${site_outputs})
