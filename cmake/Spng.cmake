# libspng reads and writes PNG files, palette ones with their indices, which
# an image editor must get back unchanged. The target bitloom_spng carries it.
add_library(bitloom_spng INTERFACE)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Debian ships no Windows build of libspng; the cross build compiles it from
  # Debian's own source package (fetched once into the user's cache) against
  # the zlib of libz-mingw-w64-dev.
  message(WARNING "libspng for Windows is not wired yet: bitloom_spng is empty")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  target_link_libraries(bitloom_spng INTERFACE PkgConfig::SPNG)
endif()
