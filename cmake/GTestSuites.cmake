# One CTest test per GoogleTest suite.
#
# A sanitized test process takes most of a second to start and end (the
# sanitizers map their shadow memory, register every global and scan for
# leaks at exit), longer than most tests take to run. A process per suite
# keeps that cost to one per suite; a failure still names its case, as
# GoogleTest lists every failed case at the end of the output CTest shows.
#
#   gtest_add_suites(target)
#
# After each build of `target`, its suites are listed (--gtest_list_tests)
# into a file that CTest includes, so a new suite needs no reconfigure.

set(GTEST_SUITES_LISTER ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

function(gtest_add_suites target)
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
      -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D TESTS_FILE=${tests_file}
      -P ${GTEST_SUITES_LISTER}
    BYPRODUCTS ${tests_file}
    VERBATIM)

  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
