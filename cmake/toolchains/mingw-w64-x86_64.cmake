# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compiler (the posix thread model, so
# std::thread and std::mutex work). The libraries come from a prefix of our own, cross-built by
# scripts/build-windows.sh: the build never looks into the host's /usr/include or /usr/lib.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_TRIPLE}-windres)

# The dependency prefix: the environment's choice, else the user's cache folder. Read from the
# environment each time, since CMake re-reads this file for its compiler checks.
if(DEFINED ENV{ORV_WINDOWS_DEPS} AND NOT "$ENV{ORV_WINDOWS_DEPS}" STREQUAL "")
  set(ORV_WINDOWS_DEPS "$ENV{ORV_WINDOWS_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(ORV_WINDOWS_DEPS "$ENV{XDG_CACHE_HOME}/orv/windows-deps")
else()
  set(ORV_WINDOWS_DEPS "$ENV{HOME}/.cache/orv/windows-deps")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE} ${ORV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the prefix's own .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${ORV_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The GCC runtime (libgcc, libstdc++, winpthread) goes inside each program and DLL, so a player's
# folder needs none of the compiler's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
