# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# which std::thread and Qt need). Used for Qt, the libraries and Kelvorn alike.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVORN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVORN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVORN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVORN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KELVORN_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${KELVORN_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Headers and libraries come from the mingw sysroot and from the prefixes the
# caller adds to CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH; programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KELVORN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
