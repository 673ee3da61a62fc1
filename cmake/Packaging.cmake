# Installation in the standard places and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS cartivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET cartivo)
  install(TARGETS cartivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# udev reads lib/udev/rules.d under the prefix /usr (Debian's /lib is the same folder).
install(FILES ${CMAKE_SOURCE_DIR}/assets/60-cartivo.rules DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/cartivo-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME cartivo-cli)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cartivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Write and read Game Boy flash cards through the USB adapter")
set(CPACK_PACKAGE_CONTACT "Cartivo developers <cartivo@users.noreply.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries the programs link (libusb, libcrypto, zlib, Qt) as Debian names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS udev)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
