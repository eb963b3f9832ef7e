# Cross build for 64-bit Windows with Debian's MinGW-w64, posix-threads flavour
# (std::thread and std::mutex need it):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PONDUS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PONDUS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PONDUS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PONDUS_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PONDUS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on a PC with nothing installed: the C and C++ runtimes and
# winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
