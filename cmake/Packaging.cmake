# Installation in the standard places, and two Debian packages from one CPack run
# (cpack -G DEB): cartivo-cli (the command line and the udev rule; no Qt) and
# cartivo (the window; depends on cartivo-cli for the rule).
include(GNUInstallDirs)

# Man pages and changelogs go in gzipped; -n keeps the name and time out of the
# file, so two builds give the same bytes.
set(CARTIVO_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${CARTIVO_PACKAGE_FILES})
set(CARTIVO_GENERATED_PACKAGE_FILES)
function(cartivo_gzip source output)
  add_custom_command(OUTPUT ${CARTIVO_PACKAGE_FILES}/${output}
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/${source}
            ${CARTIVO_PACKAGE_FILES}/${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  set(CARTIVO_GENERATED_PACKAGE_FILES ${CARTIVO_GENERATED_PACKAGE_FILES}
      ${CARTIVO_PACKAGE_FILES}/${output} PARENT_SCOPE)
endfunction()
cartivo_gzip(packaging/cartivo-cli.1 cartivo-cli.1.gz)
cartivo_gzip(packaging/cartivo.1 cartivo.1.gz)
cartivo_gzip(packaging/changelog changelog.gz)
# cartivo-cli carries CLI11 compiled in: its notice follows the project's.
add_custom_command(OUTPUT ${CARTIVO_PACKAGE_FILES}/copyright-cli
  COMMAND sh -c "cat \"$1\" \"$2\" > \"$3\"" sh ${CMAKE_SOURCE_DIR}/packaging/copyright
          ${CMAKE_SOURCE_DIR}/packaging/copyright.cli11 ${CARTIVO_PACKAGE_FILES}/copyright-cli
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/packaging/copyright.cli11
  VERBATIM)
add_custom_target(cartivo-package-files ALL
  DEPENDS ${CARTIVO_GENERATED_PACKAGE_FILES} ${CARTIVO_PACKAGE_FILES}/copyright-cli)

set(CARTIVO_MAN1 ${CMAKE_INSTALL_MANDIR}/man1)

# cartivo-cli: the command line, the udev rule, its man page and completion.
install(TARGETS cartivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
# udev reads lib/udev/rules.d under the prefix /usr (Debian's /lib is the same folder).
install(FILES ${CMAKE_SOURCE_DIR}/assets/60-cartivo.rules DESTINATION lib/udev/rules.d
        COMPONENT cli)
install(FILES ${CARTIVO_PACKAGE_FILES}/cartivo-cli.1.gz DESTINATION ${CARTIVO_MAN1} COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME cartivo-cli
        COMPONENT cli)
install(FILES ${CARTIVO_PACKAGE_FILES}/copyright-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cartivo-cli
        RENAME copyright COMPONENT cli)
install(FILES ${CARTIVO_PACKAGE_FILES}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cartivo-cli
        COMPONENT cli)
set(CPACK_COMPONENTS_ALL cli)

# cartivo: the window, its desktop entry, icons, metainfo and man page.
if(TARGET cartivo)
  install(TARGETS cartivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
  foreach(size IN ITEMS 48x48 64x64 128x128 256x256)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}/cartivo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps COMPONENT window)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.cartivo.Cartivo.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
  install(FILES ${CARTIVO_PACKAGE_FILES}/cartivo.1.gz DESTINATION ${CARTIVO_MAN1} COMPONENT window)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cartivo
          COMPONENT window)
  install(FILES ${CARTIVO_PACKAGE_FILES}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cartivo
          COMPONENT window)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cartivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Cartivo developers <cartivo@users.noreply.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries each program links (libusb, libcrypto, zlib, pugixml; Qt for the window) as Debian names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# What both descriptions say of the tool; the first line of each is its synopsis.
set(CARTIVO_ABOUT
"Cartivo writes and reads Game Boy flash cards (Intel StrataFlash J3 chips
of 4, 8 or 16 MiB, worked on in 4 MiB pages) through the Cartivo USB
adapter, USB id 4670:9394. It lists the games on a card page, writes one
game alone or several behind a built-in menu program (applying IPS patches
on the way), reads games, a raw image of the chip or the save RAM into
files, writes the save RAM, and formats, erases and blank-checks the chip.
A simulated adapter over a chip image lets it be tried without a card.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME cartivo-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
"Game Boy flash card writer for a USB adapter - command line
${CARTIVO_ABOUT}

This package holds cartivo-cli, the command-line program for scripts and
headless use, with its man page and bash completion, and the udev rule that
gives the user at the seat access to the adapter. The window is in the
package cartivo.")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS udev)
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME cartivo)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
"Game Boy flash card writer for a USB adapter - window
${CARTIVO_ABOUT}

This package holds cartivo, the window, with its desktop entry, icons and
AppStream metainfo, so that a software centre offers it when the adapter is
plugged in. The command line and the udev rule come with cartivo-cli.")
# The udev rule the window needs is in cartivo-cli, of the same build.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "cartivo-cli (= ${PROJECT_VERSION})")

# Timestamps inside the packages come from the changelog's latest entry (unless
# the builder sets SOURCE_DATE_EPOCH), so two runs give the same bytes.
execute_process(
  COMMAND dpkg-parsechangelog -l ${CMAKE_SOURCE_DIR}/packaging/changelog -S Timestamp
  OUTPUT_VARIABLE CARTIVO_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
if(CARTIVO_RELEASE_TIME MATCHES "^[0-9]+$")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
  file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CARTIVO_RELEASE_TIME})
endif()
")
endif()
include(CPack)
