# Installation and the Debian package: the program and its manual page.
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
  install(FILES ${tarveld_man_dir}/tarveld.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${tarveld_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME tarveld)
set(CPACK_PACKAGE_VENDOR "TARVELD developers")
set(TARVELD_PACKAGE_MAINTAINER "TARVELD developers <tarveld@example.org>"
    CACHE STRING "Maintainer field of the package: a name and an address")
set(CPACK_PACKAGE_CONTACT "${TARVELD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "priced bill of materials from a CAD drawing")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tarveld reads a CAD drawing file, counts how many times each object of the
drawing is placed, prices every object from a plain-text cost file and writes
a list of quantities, item names, unit costs and line totals, closed by a
grand total, ready to be redirected to a file or a printer.

With -O it writes the names of the drawing's objects instead, in the layout of
a cost file: the start of a new price list.")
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
