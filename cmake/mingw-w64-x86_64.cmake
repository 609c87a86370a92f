# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which Qt's std::thread use needs). Used for the Qt build and for ours.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(DIPSWITCH_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${DIPSWITCH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DIPSWITCH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DIPSWITCH_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DIPSWITCH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's tools (moc, rcc, uic) run on this machine: the same Qt version's
# host build from Debian's packages.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
