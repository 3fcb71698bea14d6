# libspng reads and writes PNG files, palette ones with their indices, which
# an image editor must get back unchanged. The target bitloom_spng carries it.
add_library(bitloom_spng INTERFACE)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Debian ships no Windows build of libspng. The cross build compiles its one
  # C file from Debian's own source of the version the Linux build links
  # (tools/libspng-source fetches it once into the user's cache; tools/check
  # runs it), so both programs read PNG files with the same code.
  set(BITLOOM_SPNG_SOURCE "" CACHE PATH "Debian's source of libspng, as tools/libspng-source fetches it")
  set(spng_source ${BITLOOM_SPNG_SOURCE})
  if(NOT spng_source)
    # Asked anew at every configure: the script knows the cache folder and the
    # version, and a fetch after a failed configure is then found by itself.
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/libspng-source --print
                    OUTPUT_VARIABLE spng_source OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE spng_missing)
    if(spng_missing)
      set(spng_source "")
    endif()
  endif()
  if(NOT EXISTS "${spng_source}/spng/spng.c")
    message(FATAL_ERROR "The Windows build compiles libspng from Debian's source, which is not here yet.\n"
                        "Fetch it once (a few seconds) with:  tools/libspng-source\n"
                        "(tools/check does it too), or name a copy with -DBITLOOM_SPNG_SOURCE=folder.")
  endif()

  # zlib from libz-mingw-w64-dev, its static archive by name: the import
  # library beside it would make every program need zlib1.dll.
  find_path(BITLOOM_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)
  find_library(BITLOOM_MINGW_ZLIB NAMES libz.a REQUIRED)

  enable_language(C)
  add_library(bitloom_spng_static STATIC ${spng_source}/spng/spng.c)
  # Its own code, built as Debian builds it; our warnings are not its.
  set_target_properties(bitloom_spng_static PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
  target_compile_options(bitloom_spng_static PRIVATE -w)
  # SPNG_STATIC: spng.h otherwise declares every function as imported from a DLL.
  target_compile_definitions(bitloom_spng_static PUBLIC SPNG_STATIC)
  target_include_directories(bitloom_spng_static SYSTEM PUBLIC ${spng_source}/spng)
  target_include_directories(bitloom_spng_static SYSTEM PRIVATE ${BITLOOM_MINGW_ZLIB_INCLUDE})
  target_link_libraries(bitloom_spng_static PUBLIC ${BITLOOM_MINGW_ZLIB})
  target_link_libraries(bitloom_spng INTERFACE bitloom_spng_static)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  target_link_libraries(bitloom_spng INTERFACE PkgConfig::SPNG)
endif()
