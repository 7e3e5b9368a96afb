# The usual hardening of a distribution's programs: fortified library calls, a stack protector,
# position-independent executables and full RELRO with immediate binding. Sanitizer and fuzz
# builds bring their own instrumentation and stay as they are.
option(ZANTEX_HARDEN "Build with fortify, stack protector, PIE and full RELRO (not with ZANTEX_SANITIZE or ZANTEX_FUZZ)" ON)
if(ZANTEX_HARDEN AND NOT ZANTEX_SANITIZE AND NOT ZANTEX_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # Fortified calls need the optimiser, so a Debug build goes without; a level the packager
  # already gives in the flags (dpkg-buildflags) is left to stand.
  if(NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE}}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
