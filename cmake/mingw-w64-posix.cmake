# Cross-builds Brenlo.dll and its test programs for 64-bit Windows with
# MinGW-w64, posix thread model (the win32 thread model of the same compiler
# has no std::thread). The programs are run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR, which cmake/BrenloWindows.cmake points at
# cmake/wine-run.sh with a Wine prefix inside the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRENLO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRENLO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRENLO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRENLO_MINGW_TRIPLE}-windres)

# Headers and libraries of the target come from the MinGW sysroot only;
# programs (the compiler, cmake itself) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BRENLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
