# Installation and the Debian package: the program, its manual page, and
# the package's copyright file and changelog.
# mkdwg and the tests serve the developers only and are never installed.
include(GNUInstallDirs)

install(TARGETS tarveld RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian ships manual pages compressed; -n leaves the name and time out of
# the gzip header, so that the same page always gives the same package.
set(tarveld_man_page ${PROJECT_SOURCE_DIR}/man/tarveld.1)
find_program(TARVELD_GZIP gzip)
if(TARVELD_GZIP)
  set(tarveld_man_dir ${PROJECT_BINARY_DIR}/man)
  add_custom_command(
    OUTPUT ${tarveld_man_dir}/tarveld.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tarveld_man_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${tarveld_man_page} ${tarveld_man_dir}/tarveld.1
    COMMAND ${TARVELD_GZIP} -9 -n -f ${tarveld_man_dir}/tarveld.1
    DEPENDS ${tarveld_man_page}
    VERBATIM)
  add_custom_target(tarveld_man ALL DEPENDS ${tarveld_man_dir}/tarveld.1.gz)
  # The program and its page come together: building only the program
  # (--target tarveld) leaves nothing that cmake --install would miss.
  add_dependencies(tarveld tarveld_man)
  install(FILES ${tarveld_man_dir}/tarveld.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${tarveld_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The copyright file of a Debian package, in the machine-readable format:
# the project's licence (LICENSE), and what the binary carries of others.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tarveld_licence_text)
string(STRIP "${tarveld_licence_text}" tarveld_licence_text)
string(REPLACE "\n\n" "\n.\n" tarveld_licence_text "${tarveld_licence_text}")
string(REPLACE "\n" "\n " TARVELD_LICENCE_TEXT " ${tarveld_licence_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_PACKAGE_NAME tarveld)
set(CPACK_PACKAGE_VENDOR "TARVELD developers")
set(TARVELD_PACKAGE_MAINTAINER "TARVELD developers <tarveld@example.org>"
    CACHE STRING "Maintainer field of the package: a name and an address")
set(CPACK_PACKAGE_CONTACT "${TARVELD_PACKAGE_MAINTAINER}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A Debian package carries its changelog, compressed like the page.
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
if(TARVELD_GZIP)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
    COMMAND ${TARVELD_GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/doc/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
    VERBATIM)
  add_custom_target(tarveld_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_dependencies(tarveld tarveld_changelog)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "priced bill of materials from a CAD drawing")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tarveld reads a CAD drawing, counts how many times each object (block) of
the drawing is placed, prices every object from a cost file and writes a
bill of materials: quantities, item names, unit costs, line totals and a
grand total.

It reads its own legacy binary drawings and DXF drawings, ASCII or binary,
as CAD programs write them (nested blocks, grids, attributes, layers). The
prices come from a plain-text cost file or from a CSV price list saved by a
spreadsheet. The bill is written as a printed list, as CSV (RFC 4180), as
JSON or as an Excel workbook (xlsx), for a file, a printer, a spreadsheet or
a script; a bill that is not complete says so on standard error and in its
exit status.

With -O it writes the names of the drawing's objects instead: the start of a
new cost file or price list.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The directories of the package belong to root and are world-readable
# whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(TARVELD_DPKG dpkg)
if(TARVELD_DPKG AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  set(CPACK_GENERATOR DEB)
  execute_process(COMMAND ${TARVELD_DPKG} --print-architecture
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  # dpkg-shlibdeps names the libraries the binary links against, with the
  # versions it needs; CPack finds the binaries with file(1).
  find_program(TARVELD_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(TARVELD_FILE file)
  if(TARVELD_DPKG_SHLIBDEPS AND TARVELD_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    message(STATUS "dpkg-shlibdeps or file not found: the package's dependencies are not versioned")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    if(TARVELD_XLSX)
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libxlsxwriter4, zlib1g")
    endif()
  endif()
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
