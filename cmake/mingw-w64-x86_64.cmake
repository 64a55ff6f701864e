# Cross-compiles for 64-bit Windows with Debian's mingw-w64, against the static libraries that
# scripts/windows builds into SUNMIRRORS_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix threads flavour: GCC 12's win32 flavour has no std::thread or std::mutex.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Static, so that an .exe needs no DLL beside it (libstdc++, libgcc, winpthread), only Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(SUNMIRRORS_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps"
    CACHE PATH "Prefix with SDL3, freetype, harfbuzz and SDL3_ttf built for Windows")
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SUNMIRRORS_WINDOWS_DEPS)

# Libraries, headers and packages come from the prefix and mingw-w64 alone, never from Linux.
set(CMAKE_FIND_ROOT_PATH "${SUNMIRRORS_WINDOWS_DEPS}" /usr/x86_64-w64-mingw32)
list(PREPEND CMAKE_PREFIX_PATH "${SUNMIRRORS_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config knows nothing of the root path: without this it hands out the Linux .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${SUNMIRRORS_WINDOWS_DEPS}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
