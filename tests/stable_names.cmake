# Fails when a test program's test names (as ctest takes them from --gtest_list_tests, with
# each parameter's printed value) depend on the run: the listing must be the same twice, and
# no parameter may be shown as its raw bytes, which hold addresses.
#   cmake -DPROGRAMS=build/tests/programs.txt -P stable_names.cmake
file(STRINGS ${PROGRAMS} programs)
set(bad 0)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${program} --gtest_list_tests OUTPUT_VARIABLE first RESULT_VARIABLE r1)
  execute_process(COMMAND ${program} --gtest_list_tests OUTPUT_VARIABLE second RESULT_VARIABLE r2)
  if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0)
    message("${program}: --gtest_list_tests failed")
    math(EXPR bad "${bad} + 1")
  elseif(NOT first STREQUAL second)
    message("${program}: the test names differ from one run to the next")
    math(EXPR bad "${bad} + 1")
  elseif(first MATCHES "[^\n]*-byte object <[^\n]*")
    message("${program}: a parameter shown as its bytes: ${CMAKE_MATCH_0}")
    math(EXPR bad "${bad} + 1")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "${bad} test programs have run-dependent test names")
endif()
