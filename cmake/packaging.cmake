# What an installation holds beside the program: the manual page and, under share/doc, the
# copyright and the changelog, the page and the changelog compressed as Debian wants them. The
# Debian package is made from debian/ (dpkg-buildpackage), whose copyright and changelog these
# are. On Windows, the texts beside brevor.exe and the archive of them all (cpack, a ZIP).

if(NOT WIN32)
  find_program(BREVOR_GZIP gzip REQUIRED)
  # -n: no name or time stamp in the header, so the same sources give the same bytes.
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${BREVOR_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/docs/brevor.1
            > ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz
    COMMAND ${BREVOR_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
            > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS docs/brevor.1 debian/changelog
    VERBATIM)
  add_custom_target(brevor_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz
                                            ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/brevor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The installed program loses the compilers' names and versions (.comment) too, which
  # nobody who runs it needs; the program in the build tree keeps them.
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy (binutils) is needed to install the program")
  endif()
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:brevor>\"
    COMMAND_ERROR_IS_FATAL ANY)")
else()
  # The Windows archive: the program, and its texts in CR LF for Notepad. The manual is
  # rendered from the same page the Linux installation gets.
  find_program(BREVOR_GROFF groff)
  if(NOT BREVOR_GROFF)
    message(FATAL_ERROR "groff (Debian: apt-get install groff-base) is needed to render the "
                        "manual page as MANUAL.TXT for the Windows archive")
  endif()
  set(texts ${CMAKE_CURRENT_BINARY_DIR}/windows)
  configure_file(packaging/windows/README.TXT.in ${texts}/README.TXT @ONLY NEWLINE_STYLE CRLF)
  add_custom_command(
    OUTPUT ${texts}/LICENSE.TXT
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE -DOUT=${texts}/LICENSE.TXT
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS LICENSE cmake/crlf.cmake
    VERBATIM)
  # Plain ASCII, without the overstrikes of bold and underlining, one page without breaks,
  # and no word hyphenated at a line's end; the page as Windows has it (the register windows:
  # without what only Linux has, such as cron, flock and the locale).
  add_custom_command(
    OUTPUT ${texts}/MANUAL.TXT
    COMMAND ${BREVOR_GROFF} -man -Tascii -P-cbou -rLL=78n -rcR=1 -rHY=0 -rwindows=1
            ${CMAKE_CURRENT_SOURCE_DIR}/docs/brevor.1 > ${texts}/manual.txt
    COMMAND ${CMAKE_COMMAND} -DIN=${texts}/manual.txt -DOUT=${texts}/MANUAL.TXT
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS docs/brevor.1 cmake/crlf.cmake
    VERBATIM)
  add_custom_target(brevor_windows_texts ALL DEPENDS ${texts}/LICENSE.TXT ${texts}/MANUAL.TXT)
  install(FILES ${texts}/README.TXT ${texts}/LICENSE.TXT ${texts}/MANUAL.TXT DESTINATION .)
endif()

# The Windows archive is made by CPack; the Debian package by debian/ (dpkg-buildpackage).
if(WIN32)
  # Seconds since 1970 of the changelog's newest entry (its trailer line's date).
  function(brevor_changelog_epoch result)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog trailers REGEX "^ -- ")
    list(GET trailers 0 trailer)
    if(NOT trailer MATCHES
       ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
      message(FATAL_ERROR "debian/changelog: no date in the line \"${trailer}\"")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    set(year ${CMAKE_MATCH_3})
    math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}
                       ${CMAKE_MATCH_7} -(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
    # Years are counted from March, so that February's length comes last in one.
    if(month LESS 2)
      math(EXPR year "${year} - 1")
      math(EXPR month "${month} + 10")
    else()
      math(EXPR month "${month} - 2")
    endif()
    # 719468: the days from 0000-03-01 to 1970-01-01.
    math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
                    + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
    math(EXPR epoch "${days} * 86400 + ${seconds}")
    set(${result} ${epoch} PARENT_SCOPE)
  endfunction()
  brevor_changelog_epoch(BREVOR_CHANGELOG_EPOCH)

  # The same commit packs to the same bytes. CPack gives every file, and the archive, the time
  # SOURCE_DATE_EPOCH names, and orders the entries by name itself; cpack-time.cmake sets it
  # from the last commit when cpack runs, unless it is set already. Sources without their git
  # history fall back on the date of the changelog's entry, as dpkg does.
  find_package(Git QUIET)
  configure_file(cmake/cpack-time.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/cpack-time.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-time.cmake)

  # brevor-VERSION-win64.zip, which unpacks into a folder brevor-VERSION of its own (the
  # package's prefix): the archive's name says the platform, the folder's only the version.
  # An installation (cmake --install) stays one folder of the program beside its texts.
  set(CPACK_PACKAGE_NAME brevor)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /brevor-${PROJECT_VERSION})
  include(CPack)
endif()
