# Form1's sources, shared by the desktop and the browser builds.
set(sunmirrors_form_sources ${CMAKE_CURRENT_LIST_DIR}/form1.cpp)
