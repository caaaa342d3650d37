# Included by CTest (see telvano_test): registers one test per GoogleTest
# suite of the program ${exe}, run as "<program> --gtest_filter=<suite>.*".
# A process per suite instead of per test: starting an instrumented test
# program costs a third of a second, more than most tests take.
# The suite list is kept beside the program and read again only when the
# program is newer.
if(NOT EXISTS "${exe}")
  add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
  return()
endif()
set(list_file "${exe}.suites")
if(NOT EXISTS "${list_file}" OR "${exe}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${exe}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${exe} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    # Suite lines start at the first column and end with "."; a typed or
    # parameterised suite carries a "  # TypeParam = ..." comment.
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_")
        list(APPEND suites "${suite}")
      endif()
    endif()
  endforeach()
  list(JOIN suites "\n" text)
  file(WRITE "${list_file}" "${text}\n")
endif()
# TELVANO_TEST_FOLDER names the folder the tests run in (CI gives a
# temporary one, so that a file a test writes into its current folder
# cannot land in the checkout); without it, the test folder of the build.
if(DEFINED ENV{TELVANO_TEST_FOLDER} AND NOT "$ENV{TELVANO_TEST_FOLDER}" STREQUAL "")
  set(dir "$ENV{TELVANO_TEST_FOLDER}")
endif()
file(STRINGS "${list_file}" suites)
foreach(suite IN LISTS suites)
  add_test("${suite}.*" "${exe}" "--gtest_filter=${suite}.*")
  set_tests_properties("${suite}.*" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900 WORKING_DIRECTORY "${dir}")
endforeach()
