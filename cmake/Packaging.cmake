# Installing and packaging. On Linux: the usual folders (GNUInstallDirs) and a
# Debian package made by CPack whose dependencies come from the binaries
# themselves. For Windows: a zip of both programs, the sample and a short note.

include(GNUInstallDirs)

# The one name under which desktops know the program: menu entry, icon,
# metainfo, MIME package and the window's own desktop file name.
set(BITLOOM_APP_ID test.bitloom.Bitloom)
# The program names itself by it on every system (Windows ignores it).
if(TARGET bitloom_ui)
  target_compile_definitions(bitloom_ui PRIVATE BITLOOM_APP_ID="${BITLOOM_APP_ID}")
endif()

# The texts that state the version (the manual pages, the changelog, the
# metainfo, the note beside the Windows program) name it @PROJECT_VERSION@ and
# are installed as configured here, so that the version lives in project() alone.
# A new release adds its entry above the newest one of the changelog and the
# metainfo, taking the name over; the entry below gets its number written out.
function(bitloom_versioned_text text out)
  get_filename_component(name ${text} NAME)
  set(configured ${PROJECT_BINARY_DIR}/versioned/${name})
  configure_file(${PROJECT_SOURCE_DIR}/${text} ${configured} @ONLY)
  set(${out} ${configured} PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_VENDOR "The Bitloom makers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Bitloom makers <makers@bitloom.test>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://bitloom.test/)

if(WIN32)
  #   cmake --build --preset mingw && cpack --preset mingw
  # With the windows (a Qt for Windows was found): one zip for Windows users,
  # both programs, the sample and a note on how to start, all in one folder,
  # since the program looks for its catalogue in the folder it is started in.
  # Without them the zip holds the command-line program alone, as it always did.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
  if(TARGET bitloom-cli)
    install(TARGETS bitloom-cli RUNTIME DESTINATION .)
  endif()
  bitloom_versioned_text(packaging/bitloom-cli.txt note)
  install(FILES ${note} DESTINATION .)
  if(TARGET bitloom)
    install(TARGETS bitloom RUNTIME DESTINATION .)
    # Notepad shows Russian text only from UTF-8 with a byte-order mark (the
    # source file carries it) and breaks lines only at CR LF.
    configure_file(packaging/windows/README.txt ${CMAKE_BINARY_DIR}/package-files/README.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/package-files/README.txt DESTINATION .)
    # The sample, made by the Windows sample maker under Wine while building
    # (see make-sample.sh), so that the zip needs no Linux build beside it.
    if(BITLOOM_WINE)
      get_filename_component(wine_folder ${BITLOOM_WINE} DIRECTORY)
      find_program(BITLOOM_WINESERVER NAMES wineserver wineserver64 PATHS ${wine_folder} /usr/lib/wine REQUIRED)
      set(sample ${CMAKE_BINARY_DIR}/package-files/sample)
      add_custom_command(OUTPUT ${sample}/sample.bin
                         COMMAND ${BITLOOM_WINE_ENV} ${PROJECT_SOURCE_DIR}/packaging/windows/make-sample.sh ${sample}
                                 ${BITLOOM_WINE} ${BITLOOM_WINESERVER} $<TARGET_FILE:bitloom_mksample>
                         DEPENDS bitloom_mksample ${PROJECT_SOURCE_DIR}/packaging/windows/make-sample.sh
                         COMMENT "Making the sample dump and catalogue under Wine"
                         VERBATIM)
      add_custom_target(bitloom_windows_sample ALL DEPENDS ${sample}/sample.bin)
      install(FILES ${sample}/sample.bin DESTINATION .)
      install(DIRECTORY ${sample}/menu DESTINATION .)
    else()
      message(WARNING "No Wine: the Windows zip goes without the sample dump and catalogue")
    endif()
    set(CPACK_PACKAGE_NAME bitloom)
    set(CPACK_PACKAGE_FILE_NAME "bitloom-${PROJECT_VERSION}-windows-x86_64")
  else()
    set(CPACK_PACKAGE_NAME bitloom-cli)
    set(CPACK_PACKAGE_FILE_NAME "bitloom-cli-${PROJECT_VERSION}-windows-x86_64")
  endif()
  include(CPack)
  return()
endif()

# The desktop program and what a desktop shows of it, wherever the windows are built.
if(TARGET bitloom)
  install(TARGETS bitloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)
endif()

install(TARGETS bitloom-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go compressed, as Debian's policy wants them;
# -n leaves the name and time out, so the same text gives the same bytes.
set(BITLOOM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/bitloom)
set(compressed)
foreach(text docs/bitloom.1 docs/bitloom-cli.1 packaging/changelog)
  get_filename_component(name ${text} NAME)
  bitloom_versioned_text(${text} configured)
  set(gz ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND ${CMAKE_COMMAND} -E copy ${configured} ${PROJECT_BINARY_DIR}/compressed/${name}
                     COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/compressed/${name}
                     DEPENDS ${configured}
                     VERBATIM)
  list(APPEND compressed ${gz})
endforeach()
add_custom_target(bitloom_compressed_docs ALL DEPENDS ${compressed})
if(TARGET bitloom)
  install(FILES ${PROJECT_BINARY_DIR}/compressed/bitloom.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_BINARY_DIR}/compressed/bitloom-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/compressed/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${BITLOOM_DOC_DIR})

# The windows are laid out for the form font (gui/platform/FormFont.h); where it is
# missing the system falls back to a wider sans and the labels are cut. The
# main window's address label asks for DejaVu Sans Mono. These packages hold
# them; the install test checks that the form font resolves with them alone.
set(BITLOOM_FONT_PACKAGES fonts-liberation2 fonts-dejavu-core)

set(CPACK_PACKAGE_NAME bitloom)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds, shows and replaces the pictures in a phone's flash dump")
# One line of the control file each, within the 80 columns Debian's tools show.
set(CPACK_PACKAGE_DESCRIPTION
    "Bitloom finds, shows, exports and replaces the small raw bitmap pictures
(logos, icons, animation frames) stored inside a mobile phone's full-flash
dump: set the sizes and the colour mode, step through the dump, copy a picture
out and paste an edited one back, keep a catalogue of known pictures. The
interface speaks Russian.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds in the binaries.
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${BITLOOM_FONT_PACKAGES}")
# The menu entry and the icons are picked up by the desktop's own triggers
# (desktop-file-utils, shared-mime-info, hicolor-icon-theme); nothing to run here.
include(CPack)
