# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads) against the Qt that
# scripts/windows/build puts in the cache folder (TORVANE_WINDOWS_QT).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT TORVANE_WINDOWS_QT)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(TORVANE_WINDOWS_QT "$ENV{XDG_CACHE_HOME}/torvane-windows/qt-6.4.2")
    else()
        set(TORVANE_WINDOWS_QT "$ENV{HOME}/.cache/torvane-windows/qt-6.4.2")
    endif()
endif()
set(TORVANE_WINDOWS_QT "${TORVANE_WINDOWS_QT}" CACHE PATH "The Qt for Windows built by scripts/windows/build")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TORVANE_WINDOWS_QT})
set(CMAKE_PREFIX_PATH ${TORVANE_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The host tools (moc, rcc) come from the installed Linux Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# The test programs run under wine, which finds nothing in the build tree by itself.
find_program(TORVANE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TORVANE_WINE NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVANE_WINE})
