# What an installation holds beside the program: the manual page and, under share/doc, the
# copyright and the changelog, both compressed as Debian wants them; and the Debian package
# of it all (cpack -G DEB).

# The one place the maintainer is named: the package's control file and its changelog.
set(BREVOR_MAINTAINER "Brevor maintainers <maintainers@brevor.invalid>"
  CACHE STRING "Maintainer named in the Debian package and its changelog")

if(NOT WIN32)
  find_program(BREVOR_GZIP gzip REQUIRED)
  configure_file(packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
  # -n: no name or time stamp in the header, so the same sources give the same bytes.
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${BREVOR_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/docs/brevor.1
            > ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz
    COMMAND ${BREVOR_GZIP} -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog
            > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS docs/brevor.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
  add_custom_target(brevor_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz
                                            ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME brevor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PCBoard DIR to FILES.BBS listing converter")
# Lines of at most 72 columns, as a package description wants them.
set(CPACK_PACKAGE_DESCRIPTION "Brevor turns a PCBoard DIR file-area listing into a FILES.BBS
listing with every file entry on one line. It shortens the descriptions
with a fixed table of rewrite rules and cuts each line to a chosen
length.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BREVOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dependencies from dpkg-shlibdeps (dpkg-dev), if present
set(CPACK_STRIP_FILES ON)
include(CPack)
