# Lists the test suites of a GoogleTest executable and writes one CTest test per suite: each
# suite runs in a process of its own, which pays the sanitizers' and the drivers' start-up
# once per suite instead of once per test, while a crash still names the suite it broke.
#   cmake -DEXECUTABLE=path -DPREFIX=name -DOUTPUT=file -DCOMMAND_VAR=var -DPROPERTIES_VAR=var
#         [-DENV=NAME=value;...] -P DiscoverSuites.cmake
# The executable lists its tests in the tests' own environment (ENV).
# The written file adds tests that run ${COMMAND_VAR} (the executable behind its environment)
# with a filter, and gives them ${PROPERTIES_VAR}; both variables are set by the file that
# includes it.
foreach(_arg EXECUTABLE PREFIX OUTPUT COMMAND_VAR PROPERTIES_VAR)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "DiscoverSuites: ${_arg} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${EXECUTABLE} --gtest_list_tests
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result
                TIMEOUT 120)
if(NOT _result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${EXECUTABLE} could not list its tests (${_result}):\n${_errors}")
endif()

# The suites that take longest start first: two jobs end together instead of one long suite
# running alone at the end. Seconds on two cores under the sanitizers, roughly (the end to end
# suites measured in one run of them all, two at a time, with the harness's fixed time step;
# the two-game leak suite's figure is older).
set(_costs "e2e_tests.BattleSpells=150" "e2e_tests.BattlePlay=131" "e2e_tests.BattleEnd=104"
           "e2e_tests.Sizes/MainMenuTest=48" "e2e_tests.WorldEditor=36" "e2e_tests.CodeScreenDoors=60"
           "screens_tests.ArmyScreensTest=30" "e2e_tests.WorldLevelStart=28" "e2e_tests.BattleField=27"
           "tools_tests.PakTool=27" "e2e_tests.WorldLevelScreens=50" "e2e_tests.WorldTown=26"
           "e2e_tests.GUIScreenTest=26" "e2e_tests.WorldLevelSave=23" "engine_tests.GameProcess=20"
           "e2e_tests.WorldLevelReplay=16" "e2e_tests.GameCyclesLeak=150" "e2e_tests.WorldMapScreen=60"
           "e2e_tests.WholeDemo=1000" "e2e_tests.BattleOutcome=600")
# Suites that need longer than the usual limit: the whole demo walks the map and fights the
# battle through in one game; the battle outcome suite fights whole battles.
set(_timeouts "e2e_tests.WholeDemo=1800" "e2e_tests.BattleOutcome=1800")

# A suite line starts in the first column and ends its name with '.'; a typed suite adds a
# comment after it. Test lines are indented.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_out "")
set(_count 0)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite ${CMAKE_MATCH_1})
    string(APPEND _out
      "add_test([==[${PREFIX}.${_suite}]==] \${${COMMAND_VAR}} [==[--gtest_filter=${_suite}.*]==])\n"
      "set_tests_properties([==[${PREFIX}.${_suite}]==] PROPERTIES \${${PROPERTIES_VAR}})\n")
    foreach(_cost IN LISTS _costs)
      if(_cost MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL "${PREFIX}.${_suite}")
        string(APPEND _out "set_tests_properties([==[${PREFIX}.${_suite}]==] PROPERTIES COST ${CMAKE_MATCH_2})\n")
      endif()
    endforeach()
    foreach(_timeout IN LISTS _timeouts)
      if(_timeout MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL "${PREFIX}.${_suite}")
        string(APPEND _out "set_tests_properties([==[${PREFIX}.${_suite}]==] PROPERTIES TIMEOUT ${CMAKE_MATCH_2})\n")
      endif()
    endforeach()
    math(EXPR _count "${_count} + 1")
  endif()
endforeach()
if(_count EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${EXECUTABLE} lists no test suite")
endif()
file(WRITE ${OUTPUT} "${_out}")
