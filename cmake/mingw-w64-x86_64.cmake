# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BITLOOM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BITLOOM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BITLOOM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BITLOOM_MINGW_TRIPLE}-windres)

# Libraries and packages come from the target's trees only, never the host's;
# programs (the build tools) from the host. A Qt 6 built for Windows joins the
# trees by -DCMAKE_FIND_ROOT_PATH=its/folder.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BITLOOM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each .exe carries the C and C++ runtimes and the thread library, so it runs
# alone, without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
