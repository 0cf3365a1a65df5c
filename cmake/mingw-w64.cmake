# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, in its POSIX thread model
# (std::thread needs it). Libraries and headers come only from the Windows side, never from the
# Linux system's; programs (code generators, Qt's host tools) run on the Linux side.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(heightconv_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${heightconv_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${heightconv_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${heightconv_mingw}-windres)

# The cross-built Qt and libpng live in a cache folder that the caller adds to
# CMAKE_FIND_ROOT_PATH (or CMAKE_PREFIX_PATH, which the root path re-roots).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${heightconv_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built libraries (Qt, libpng, the JSON headers), a list of install prefixes given
# by the caller; the environment's, when set, replaces what an earlier configure kept.
set(HEIGHTCONV_WINDOWS_PREFIXES "$ENV{HEIGHTCONV_WINDOWS_PREFIXES}" CACHE STRING
    "Install prefixes of the libraries cross-built for Windows")
if(DEFINED ENV{HEIGHTCONV_WINDOWS_PREFIXES})
    set(HEIGHTCONV_WINDOWS_PREFIXES "$ENV{HEIGHTCONV_WINDOWS_PREFIXES}" CACHE STRING
        "Install prefixes of the libraries cross-built for Windows" FORCE)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${HEIGHTCONV_WINDOWS_PREFIXES})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HEIGHTCONV_WINDOWS_PREFIXES)
