# The Wine floor: the same frame drawn by GDI straight onto a plain Win32 window, no SDL. Built
# beside the program by the windows preset, and never put in its zip or installer. Included by the
# top-level CMakeLists for WIN32 builds, once window/ has made Form1.
add_executable(wine_floor_client ${CMAKE_CURRENT_LIST_DIR}/wine_floor_client.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/gdi_surface.cpp)
target_include_directories(wine_floor_client PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(wine_floor_client PRIVATE sunmirrors_form gdi32 user32)
target_link_options(wine_floor_client PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(wine_floor_client PROPERTIES WIN32_EXECUTABLE TRUE
                                                   RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
