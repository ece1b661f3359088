# What `cmake --install` puts where, the Debian package and the Windows archive.
include(GNUInstallDirs)

if(WIN32)
  # Windows users get one folder: the program, a sample and a German text on how to run it.
  install(TARGETS brldoppel RUNTIME DESTINATION . COMPONENT Programm)
  install(FILES examples/beispiel.brl doc/LIESMICH.txt DESTINATION . COMPONENT Programm)

  set(ZIP_ORDNER ${CMAKE_CURRENT_BINARY_DIR}/brldoppel-windows)
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZIP_ORDNER} brldoppel-windows.zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIP_ORDNER}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:brldoppel> ${CMAKE_CURRENT_SOURCE_DIR}/examples/beispiel.brl
            ${CMAKE_CURRENT_SOURCE_DIR}/doc/LIESMICH.txt ${ZIP_ORDNER}
    COMMAND ${CMAKE_COMMAND} -E chdir ${ZIP_ORDNER}
            ${CMAKE_COMMAND} -E tar cf ../brldoppel-windows.zip --format=zip brldoppel.exe beispiel.brl LIESMICH.txt
    DEPENDS brldoppel
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "brldoppel-windows.zip")
  return()
endif()

install(TARGETS brldoppel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Programm)
install(FILES README.md examples/beispiel.brl DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Programm)
install(FILES doc/brldoppel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Handbuch)
install(FILES doc/brldoppel.de.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 RENAME brldoppel.1
        COMPONENT Handbuch)

# Debian wants its man pages compressed; only the package installs these copies.
set(MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/man)
add_custom_command(
  OUTPUT ${MAN_GZ}/en/brldoppel.1.gz ${MAN_GZ}/de/brldoppel.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MAN_GZ}/en ${MAN_GZ}/de
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/brldoppel.1 > ${MAN_GZ}/en/brldoppel.1.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/brldoppel.de.1 > ${MAN_GZ}/de/brldoppel.1.gz
  DEPENDS doc/brldoppel.1 doc/brldoppel.de.1
  VERBATIM)
add_custom_target(man-gz ALL DEPENDS ${MAN_GZ}/en/brldoppel.1.gz ${MAN_GZ}/de/brldoppel.1.gz)
install(FILES ${MAN_GZ}/en/brldoppel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT DebianHandbuch EXCLUDE_FROM_ALL)
install(FILES ${MAN_GZ}/de/brldoppel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1
        COMPONENT DebianHandbuch EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brldoppel)
set(CPACK_PACKAGE_VENDOR "Das brldoppel-Projekt")
set(CPACK_PACKAGE_CONTACT "Das brldoppel-Projekt <brldoppel@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://brldoppel.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "double the pages of a braille file / verdoppelt Brailleseiten")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"brldoppel reads a braille file whose pages are separated by form feeds and
writes a new file in which every page stands twice, one copy below the other,
padded to the page length, with blank lines between the copies.

brldoppel liest eine Brailledatei, deren Seiten durch Seitenvorschübe
getrennt sind, und schreibt eine neue Datei, in der jede Seite zweimal
untereinander steht, auf die Seitenlänge aufgefüllt, mit Leerzeilen
zwischen den beiden Kopien.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# One package of the program and the compressed man pages; the plain ones are for `cmake --install`.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Programm DebianHandbuch)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
