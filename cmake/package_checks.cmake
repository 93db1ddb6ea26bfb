# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
# The Debian package's Depends come from dpkg-shlibdeps; where it is
# missing, CPack would only warn and write a package without them, whose
# program then misses its libraries on the machine it is installed on.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(OSTRAFEL_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
  if(NOT OSTRAFEL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is not installed (Debian package dpkg-dev): "
                        "without it the package would name none of the libraries it needs")
  endif()
endif()
