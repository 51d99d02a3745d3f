# Lists the test suites of a GoogleTest executable and writes one CTest test per suite: each
# suite runs in a process of its own, which pays the sanitizers' and the drivers' start-up
# once per suite instead of once per test, while a crash still names the suite it broke.
#   cmake -DEXECUTABLE=path -DPREFIX=name -DOUTPUT=file -DCOMMAND_VAR=var -DPROPERTIES_VAR=var
#         [-DENV=NAME=value;...] -P DiscoverSuites.cmake
# The executable lists its tests in the tests' own environment (ENV).
# The written file adds tests that run ${COMMAND_VAR} (the executable behind its environment)
# with a filter, and gives them ${PROPERTIES_VAR}; both variables are set by the file that
# includes it.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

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
# running alone at the end. Seconds under the sanitizers, from one run of all tests on a
# loaded machine (the figures matter only in their order); a split suite's figure stands for
# each of its tests. A suite left out counts as 0 and runs after these in the order it was
# declared, so a long one missing here would start late and run alone at the end.
set(_costs "e2e_tests.WholeDemo=285" "e2e_tests.WorldEditor=203" "e2e_tests.WorldLevelScreens=149"
           "bench_tests.BenchViewsTest=142" "e2e_tests.WorldTown=138" "engine_tests.Shapes/GameModBudget=137"
           "engine_tests.GameProcess=136" "screens_tests.ArmyScreensTest=130" "e2e_tests.LoadInSession=120"
           "e2e_tests.BattleOutcome=96" "engine_tests.Shapes/GameModQuit=92" "e2e_tests.Sizes/MainMenuTest=90"
           "e2e_tests.WorldLevelSave=78" "e2e_tests.BattleSpells=74" "e2e_tests.SaveSlots=69"
           "e2e_tests.GameCyclesLeak=66" "e2e_tests.WorldEditorWindow=57" "e2e_tests.BattlePlay=52"
           "e2e_tests.BattleView=50" "e2e_tests.WorldLevelStart=43" "tools_tests.VegetationTool=42"
           "e2e_tests.ExitToMenu=41" "tools_tests.PakTool=37" "e2e_tests.BattleBarClick=33"
           "e2e_tests.Sizes/CodeScreenDoors=31" "e2e_tests.WorldMipLevels=29" "e2e_tests.WorldCameraTurn=29"
           "e2e_tests.WorldShore=27" "e2e_tests.WorldMapScreen=25" "e2e_tests.BattleEnd=24"
           "steady_frame_tests.SteadyFrame=22" "e2e_tests.BattleField=22" "e2e_tests.WorldLevelReplay=21"
           "e2e_tests.WorldArmyApproach=20")
# Suites that need longer than the usual limit: the whole demo walks the map and fights the
# battle through in one game; the battle outcome suite fights whole battles.
set(_timeouts "e2e_tests.WholeDemo=1800" "e2e_tests.BattleOutcome=1800")

# Suites whose tests each take minutes run one CTest test per GoogleTest test: two jobs can
# then share them out instead of one job running the whole suite alone at the end.
set(_split "e2e_tests.BattleOutcome" "e2e_tests.BattleEnd")

# Writes the CTest test of that name running the tests the filter chooses, with the cost and
# the limit given for it or, for a test of a split suite, for its suite.
function(_add_listed_test name suite_name filter)
  string(APPEND _out
    "add_test([==[${name}]==] \${${COMMAND_VAR}} [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES \${${PROPERTIES_VAR}})\n")
  foreach(_kind COST TIMEOUT)
    if(_kind STREQUAL "COST")
      set(_table ${_costs})
    else()
      set(_table ${_timeouts})
    endif()
    foreach(_entry IN LISTS _table)
      string(FIND "${_entry}" "=" _at REVERSE)
      string(SUBSTRING "${_entry}" 0 ${_at} _key)
      math(EXPR _at "${_at} + 1")
      string(SUBSTRING "${_entry}" ${_at} -1 _value)
      if(_key STREQUAL name OR _key STREQUAL suite_name)
        string(APPEND _out "set_tests_properties([==[${name}]==] PROPERTIES ${_kind} ${_value})\n")
        break()
      endif()
    endforeach()
  endforeach()
  set(_out "${_out}" PARENT_SCOPE)
endfunction()

# A suite line starts in the first column and ends its name with '.'; a typed suite adds a
# comment after it. Test lines are indented, a parameterised test's comment after the name.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_out "")
set(_count 0)
set(_suite "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite ${CMAKE_MATCH_1})
    set(_suite_name ${PREFIX}.${_suite})
    if(NOT _suite_name IN_LIST _split)
      _add_listed_test(${_suite_name} ${_suite_name} "${_suite}.*")
    endif()
    math(EXPR _count "${_count} + 1")
  elseif(_line MATCHES "^  ([^ ]+)" AND _suite_name IN_LIST _split)
    _add_listed_test(${_suite_name}.${CMAKE_MATCH_1} ${_suite_name} "${_suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
if(_count EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${EXECUTABLE} lists no test suite")
endif()
file(WRITE ${OUTPUT} "${_out}")
