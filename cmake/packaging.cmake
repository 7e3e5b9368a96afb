# What a distribution package holds beside the programs: compressed manual pages, the licence
# as a machine-readable copyright file, a changelog kept from NEWS.md, a README for the installed
# program and examples to try it with. Included before CPack, after every install(TARGETS).
find_program(ZANTEX_GZIP gzip REQUIRED)

# gzip -9n: the best compression, and no name or time stamp, so that a rebuild gives the same bytes.
function(zantex_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZANTEX_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

file(GLOB ZANTEX_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(ZANTEX_PACKAGE_FILES "")
foreach(page ${ZANTEX_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  zantex_gzip(${page} ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page_name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND ZANTEX_PACKAGE_FILES ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
endforeach()

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_SOURCE_DIR}/NEWS.md -DOUTPUT=${CMAKE_BINARY_DIR}/doc/changelog
          -DPACKAGE=zantex -DVERSION=${PROJECT_VERSION} "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}"
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/NEWS.md ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake VERBATIM)
zantex_gzip(${CMAKE_BINARY_DIR}/doc/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
list(APPEND ZANTEX_PACKAGE_FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz)

# The copyright file in Debian's machine-readable format, its licence text taken from LICENSE
# (a blank line there is a "." line here).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE ZANTEX_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" ZANTEX_COPYRIGHT_LINE "${ZANTEX_LICENSE}")
set(ZANTEX_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${ZANTEX_LICENSE}" "Permission is hereby granted" ZANTEX_LICENSE_START)
string(SUBSTRING "${ZANTEX_LICENSE}" ${ZANTEX_LICENSE_START} -1 ZANTEX_LICENSE_TEXT)
string(STRIP "${ZANTEX_LICENSE_TEXT}" ZANTEX_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" ZANTEX_LICENSE_TEXT "${ZANTEX_LICENSE_TEXT}")
string(REPLACE "\n" "\n " ZANTEX_LICENSE_TEXT "\n${ZANTEX_LICENSE_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

# Examples: the sample user file and conference as the files the converters read, made by the
# fixture tools from the readable descriptions installed beside them.
set(ZANTEX_EXAMPLES ${CMAKE_BINARY_DIR}/examples)
add_custom_command(OUTPUT ${ZANTEX_EXAMPLES}/wildcat/USERS
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANTEX_EXAMPLES}/wildcat
  COMMAND mkusers ${CMAKE_SOURCE_DIR}/sample/users.txt ${ZANTEX_EXAMPLES}/wildcat/USERS
  DEPENDS mkusers ${CMAKE_SOURCE_DIR}/sample/users.txt VERBATIM)
add_custom_command(OUTPUT ${ZANTEX_EXAMPLES}/wildcat/export/conf1.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANTEX_EXAMPLES}/wildcat/export
  COMMAND mkexport ${CMAKE_SOURCE_DIR}/sample/conference.desc ${ZANTEX_EXAMPLES}/wildcat/export/conf1.txt
  DEPENDS mkexport ${CMAKE_SOURCE_DIR}/sample/conference.desc VERBATIM)
list(APPEND ZANTEX_PACKAGE_FILES ${ZANTEX_EXAMPLES}/wildcat/USERS ${ZANTEX_EXAMPLES}/wildcat/export/conf1.txt)
add_custom_target(zantex_package_files ALL DEPENDS ${ZANTEX_PACKAGE_FILES})

set(ZANTEX_EXAMPLES_DIR ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/README DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES sample/users.txt sample/conference.desc DESTINATION ${ZANTEX_EXAMPLES_DIR})
install(FILES ${ZANTEX_EXAMPLES}/wildcat/USERS DESTINATION ${ZANTEX_EXAMPLES_DIR}/wildcat)
install(FILES ${ZANTEX_EXAMPLES}/wildcat/export/conf1.txt DESTINATION ${ZANTEX_EXAMPLES_DIR}/wildcat/export)
# The stand-in export tool stays with the examples: it must never answer for UTIEXPRT on PATH.
install(PROGRAMS packaging/examples/export-tool/UTIEXPRT DESTINATION ${ZANTEX_EXAMPLES_DIR}/export-tool)

# A stripped install (cpack, cmake --install --strip) also drops the sections that only name the
# tools that built the programs, as distributions strip them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zantex zantex-inspect UTIEXPRT)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# cpack runs this before it makes a package: a Debian package made without dpkg-shlibdeps
# would carry no Depends at all, so its absence stops the build instead.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_checks.cmake)
