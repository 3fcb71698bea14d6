# The Windows zip: whatever the build installs (the command-line program),
# with a short note for the user, in one folder named for the version.
#   cmake --build --preset mingw && cpack --preset mingw
if(NOT WIN32)
  return()
endif()

install(FILES packaging/bitloom-cli.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME bitloom-cli)
set(CPACK_PACKAGE_VENDOR Bitloom)
set(CPACK_PACKAGE_FILE_NAME "bitloom-cli-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
