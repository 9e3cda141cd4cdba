# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (its POSIX thread
# model, which std::thread and GoogleTest need), statically: no DLL to ship
# beside the programs but the system's own. Programs built for the build
# itself (make-atlas) and the tests run under Wine.
#   SELVARINTH_WINDOWS_PREFIX  where scripts/build-windows put the engine,
#                              libpng, TinyGLTF and GoogleTest
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# the toolchain file is read again for every try_compile: keep the prefix
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SELVARINTH_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${SELVARINTH_WINDOWS_PREFIX} /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's static archive: its import library would ask for zlib1.dll
set(ZLIB_LIBRARY /usr/${MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "zlib, linked statically")

# the C and C++ runtimes and winpthreads linked in
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
