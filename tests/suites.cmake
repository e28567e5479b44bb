# SPDX-License-Identifier: GPL-2.0-or-later
# Run after each build of a test program (tests/CMakeLists.txt): lists its GoogleTest suites and
# writes one ctest entry for each, "AREA: SUITE", which runs that suite's tests.
#   cmake -D TEST_EXECUTABLE=... -D AREA=... -D WORKING_DIRECTORY=... -D SUPPRESSIONS=... -D OUTPUT=...
#     -P suites.cmake
# Each entry runs with GoogleTest's brief output (only what failed) and LeakSanitizer's
# suppressions of system libraries' leaks (tests/leaks.supp), which the programs it starts keep.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
# A suite whose every test was skipped (GoogleTest's brief summary ends so, with no failure after
# it) shows as skipped; one with some tests run shows as passed or failed.
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?\\.\n?$")
set(entries "")
foreach(line IN LISTS lines)
  # A suite's line: its name and a dot at the start of the line, perhaps a comment after it.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(name "${AREA}: ${CMAKE_MATCH_1}")
    string(APPEND entries
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " TIMEOUT 1200 ENVIRONMENT [==[GTEST_BRIEF=1;LSAN_OPTIONS=suppressions=${SUPPRESSIONS}:print_suppressions=0]==]"
      " SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${entries}")
