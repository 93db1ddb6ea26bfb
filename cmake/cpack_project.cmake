# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
#
# The Debian package's Depends field: dpkg-shlibdeps on the program and
# the GTK module, as CPack runs it with CPACK_DEBIAN_PACKAGE_SHLIBDEPS, but
# without the postinst and postrm scripts calling ldconfig that CPack then
# adds for any library under /usr/lib.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Without dpkg-shlibdeps the package would name none of the libraries it
  # needs, and its program would miss them where it is installed.
  find_program(OSTRAFEL_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
  if(NOT OSTRAFEL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is not installed (Debian package dpkg-dev): "
                        "without it the package would name none of the libraries it needs")
  endif()
  file(READ "${CPACK_OSTRAFEL_BINARIES_FILE}" binaries)
  set(work "${CPACK_OSTRAFEL_SHLIBDEPS_DIR}")
  # dpkg-shlibdeps looks for the control file of a source package.
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND ${OSTRAFEL_DPKG_SHLIBDEPS} -O ${binaries}
                  WORKING_DIRECTORY "${work}"
                  OUTPUT_VARIABLE depends ERROR_VARIABLE errors RESULT_VARIABLE code
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT code EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${code}): ${errors}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
