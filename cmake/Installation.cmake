# SPDX-License-Identifier: MIT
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
# bash finds a command's completion by its name, in the folder that bash-completion reads.
install(FILES completion/brldoppel.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME brldoppel COMPONENT Programm)

# The man pages take their version and date from the build.
set(MAN_ORDNER ${CMAKE_CURRENT_BINARY_DIR}/man)
configure_file(doc/brldoppel.1.in ${MAN_ORDNER}/en/brldoppel.1 @ONLY)
configure_file(doc/brldoppel.de.1.in ${MAN_ORDNER}/de/brldoppel.1 @ONLY)
install(FILES ${MAN_ORDNER}/en/brldoppel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Dokumente)
install(FILES ${MAN_ORDNER}/de/brldoppel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 COMPONENT Dokumente)
# The license text; the Debian package carries it in its copyright file instead.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Dokumente)

# Debian wants its man pages and its changelog compressed, without a time stamp; only the
# package installs these copies, with its machine-readable copyright file.
add_custom_command(
  OUTPUT ${MAN_ORDNER}/en/brldoppel.1.gz ${MAN_ORDNER}/de/brldoppel.1.gz ${MAN_ORDNER}/changelog.gz
  COMMAND gzip -9n -c ${MAN_ORDNER}/en/brldoppel.1 > ${MAN_ORDNER}/en/brldoppel.1.gz
  COMMAND gzip -9n -c ${MAN_ORDNER}/de/brldoppel.1 > ${MAN_ORDNER}/de/brldoppel.1.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog > ${MAN_ORDNER}/changelog.gz
  DEPENDS ${MAN_ORDNER}/en/brldoppel.1 ${MAN_ORDNER}/de/brldoppel.1 doc/changelog
  VERBATIM)
add_custom_target(man-gz ALL
  DEPENDS ${MAN_ORDNER}/en/brldoppel.1.gz ${MAN_ORDNER}/de/brldoppel.1.gz ${MAN_ORDNER}/changelog.gz)
install(FILES ${MAN_ORDNER}/en/brldoppel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT DebianHandbuch EXCLUDE_FROM_ALL)
install(FILES ${MAN_ORDNER}/de/brldoppel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1
        COMPONENT DebianHandbuch EXCLUDE_FROM_ALL)
install(FILES ${MAN_ORDNER}/changelog.gz doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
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
# The completion in /usr/share/bash-completion/completions is loaded by that package only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# One package: the program and the compressed man pages, changelog and copyright file; the plain
# man pages and the license text are for `cmake --install`.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Programm DebianHandbuch)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
