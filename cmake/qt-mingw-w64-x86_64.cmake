# Qt's own cross build for 64-bit Windows (tools/build-qt-windows). The same
# compilers and trees as our programs' build, plus the archiver and indexer by
# their full names: CMake guesses the binutils prefix from the compiler's name,
# and the "-posix" suffix defeats that guess, leaving the host's ar and ranlib,
# which do not know Windows objects.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(CMAKE_AR ${BITLOOM_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${BITLOOM_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
