# kv_suite_tests(<target> ENVIRONMENT <list> TIMEOUT <seconds>): one test for each GoogleTest suite of
# <target>, which runs that suite's tests in one process. The suites are read from the program when ctest
# starts, so a test added to a source file needs no new configure.
#
# Why a process per suite and not per test: starting a test program (its ~190 shared libraries, the
# application object, the private home) costs about as much as the average test, so two thousand starts
# took most of a run on two cores. Every program passes run whole in one process too, so the suites' tests
# share one without harm; a single test still runs alone with --gtest_filter=Suite.Test.
function(kv_suite_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "\
set(exe [==[$<TARGET_FILE:${target}>]==])
set(env [==[${ARG_ENVIRONMENT}]==])
if(NOT EXISTS \"\${exe}\")
  add_test(${target}_NOT_BUILT \"\${exe}\")
  return()
endif()
execute_process(COMMAND \"\${exe}\" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  # Said, and counted as a failed test.
  message(WARNING \"${target} --gtest_list_tests ended with \${rc}: \${listing}\")
  add_test(${target}_LISTING_FAILED [==[${CMAKE_COMMAND}]==] -E false)
  return()
endif()
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
  if(line MATCHES \"^([A-Za-z_][A-Za-z0-9_/]*)\\\\.\")
    set(suite \"\${CMAKE_MATCH_1}\")
    add_test(\"\${suite}\" \"\${exe}\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES ENVIRONMENT \"\${env}\" TIMEOUT ${ARG_TIMEOUT})
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
