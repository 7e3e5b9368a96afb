# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
  # Without dpkg-shlibdeps CPack only warns and makes a package with no Depends; without file it
  # fails with a message that names neither package. Both are looked for on PATH alone, where
  # dpkg-shlibdeps finds the dpkg it calls.
  find_program(ZANTEX_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
  find_program(ZANTEX_FILE_UTILITY file NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
  if(NOT ZANTEX_DPKG_SHLIBDEPS OR NOT ZANTEX_FILE_UTILITY)
    message(FATAL_ERROR "A Debian package needs dpkg-shlibdeps (Debian package dpkg-dev) and file "
                        "(Debian package file) on PATH: scripts/setup.sh package installs them")
  endif()
endif()
