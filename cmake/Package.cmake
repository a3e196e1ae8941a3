# Installing the program as a Linux desktop installs a screen saver, and the
# Debian package made from that installation by CPack (scripts/package).
#   <prefix>/libexec/xscreensaver/calidor   the program, where XScreenSaver keeps its hacks
#   <prefix>/bin/calidor                    a link to it, the command for the settings window
#   <prefix>/share/applications/            the menu entry, and screensavers/ for the
#                                           MATE and Xfce screen-saver daemons
#   <prefix>/share/icons/hicolor/scalable/apps/calidor.svg   the icon (data/, by the art generator)
#   <prefix>/share/man/man6/calidor.6.gz    the manual page
#   <prefix>/share/xscreensaver/config/calidor.xml   Calidor's page in XScreenSaver's settings
# XScreenSaver reads its pages from /usr/share only, so the package installs into /usr.
include(GNUInstallDirs)
set(calidor_hack_dir ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

install(TARGETS calidor RUNTIME DESTINATION ${calidor_hack_dir})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
file(CREATE_LINK ../${calidor_hack_dir}/calidor ${CMAKE_BINARY_DIR}/dist/calidor SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/dist/calidor DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES dist/calidor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/calidor-screensaver.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers
  RENAME calidor.desktop)
install(FILES data/calidor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES dist/calidor.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# Manual pages are installed compressed, without a time stamp in the archive.
set(calidor_man ${CMAKE_BINARY_DIR}/dist/calidor.6.gz)
add_custom_command(OUTPUT ${calidor_man}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/dist/calidor.6 > ${calidor_man}
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/calidor.6
  VERBATIM)
add_custom_target(calidor_man ALL DEPENDS ${calidor_man})
install(FILES ${calidor_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calidor)
set(CPACK_PACKAGE_VENDOR "Quenwick Software")
set(CPACK_PACKAGE_CONTACT "Quenwick Software <calidor@quenwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fireplace screen saver drawn with OpenGL")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Calidor shows a fire burning on the logs of a stone fireplace, with an
optional clock and the sound of crackling wood. It runs as an XScreenSaver
hack (with its own page in XScreenSaver's settings), under the MATE and
Xfce screen savers, and as a settings window with a live preview.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the program links come from dpkg-shlibdeps; OpenGL is loaded
# by name at run time and "Arial" is Liberation Sans, so those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver")
include(CPack)
