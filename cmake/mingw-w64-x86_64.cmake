# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix:
# the POSIX thread model, which std::thread and std::mutex need).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# scripts/build-windows.sh does this and installs what it needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CARTIVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CARTIVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CARTIVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CARTIVO_MINGW_TRIPLET}-windres)

# Headers and libraries of the target come from MinGW's tree only; programs
# (sdcc, pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CARTIVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the MinGW packages' .pc files (libgcrypt, gpg-error, zlib), never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${CARTIVO_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Everything linked in statically (libgcc, libstdc++, winpthread and the libraries
# above), so that each .exe runs on its own, under wine or on Windows, with no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
