# How the project's tests are registered with CTest; included by the top
# CMakeLists.txt and by testing/test_registration_test.sh, which checks it.

# ostrafel_add_test_program(NAME COMMAND...): a GoogleTest program (linked
# with testing/gtest_main.cc) as one CTest test. That main exits 77 when a
# case skipped and none failed, which counts as skipped; any failing case
# fails the test, whatever else the program printed.
function(ostrafel_add_test_program name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# ostrafel_test(NAME source... [BUILD_ONLY] [TIMEOUT SECONDS] LIBS lib...):
# one test program, run as one CTest test (labelled "unit") unless
# BUILD_ONLY.
function(ostrafel_test name)
  if(NOT OSTRAFEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "BUILD_ONLY" "TIMEOUT" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ostrafel_gtest_main ostrafel_options)
  if(ARG_BUILD_ONLY)
    return()
  endif()
  ostrafel_add_test_program(${name} ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "OSTRAFEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                       LABELS unit)
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# ostrafel_shell_test(NAME LABEL SCRIPT ARG... [TIMEOUT SECONDS]): a shell
# test script as one CTest test; exit status 77 means it could not run its
# cases (it says why).
function(ostrafel_shell_test name label script)
  if(NOT OSTRAFEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${script} ${ARG_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES LABELS ${label} SKIP_RETURN_CODE 77)
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
