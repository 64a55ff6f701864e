# A Windows program for the tests under Wine: prints the text of a message box in the same prefix
# (tests/windows/box_text.cpp). Built beside the program by the windows preset, and never put in
# its zip or installer. Included by the top-level CMakeLists for WIN32 builds.
add_executable(box_text ${CMAKE_CURRENT_LIST_DIR}/box_text.cpp)
target_link_options(box_text PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(box_text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
