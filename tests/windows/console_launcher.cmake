# A console program for the tests under Wine: starts the Windows program in its console and waits
# for it (tests/windows/console_launcher.cpp). Built beside the program by the windows preset, and
# never put in its zip or installer. Included by the top-level CMakeLists for WIN32 builds.
add_executable(console_launcher ${CMAKE_CURRENT_LIST_DIR}/console_launcher.cpp)
target_link_options(console_launcher PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(console_launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
