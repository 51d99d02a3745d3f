# Fails when a source file of a game library uses a Lua API function that can run a
# script's code anywhere but in the gate (script/LuaGate.cpp) and the code that makes the
# state and times its calls (script/ScriptLimits.cpp): everything else hands control to Lua
# through nScript::CLuaGate, whose every entry the script time budget and a quit request
# watch, or reads its own tables raw.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLuaGate.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceCode.cmake)
set(_names
  lua_call lua_pcall lua_cpcall lua_resume
  lua_getfield lua_gettable lua_setfield lua_settable lua_getglobal lua_setglobal lua_register
  lua_concat lua_lessthan lua_equal lua_gc lua_load
  luaL_loadbuffer luaL_loadstring luaL_loadfile luaL_dostring luaL_dofile luaL_callmeta
  luaL_register luaL_openlib luaL_findtable)
list(JOIN _names "|" _alternatives)
# Any use of the name in code: a call, or the function taken as a pointer to call later.
set(_regex "(^|[^A-Za-z0-9_])(${_alternatives})([^A-Za-z0-9_]|$)")
set(_allowed script/LuaGate.cpp script/ScriptLimits.cpp)
set(_bad "")
foreach(_lib ${CORVANEX_LAYERS})
  file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${_lib}/*.h
    ${SOURCE_DIR}/${_lib}/*.hpp ${SOURCE_DIR}/${_lib}/*.cpp ${SOURCE_DIR}/${_lib}/*.inl)
  list(REMOVE_ITEM _files ${_allowed})
  foreach(_f ${_files})
    corvanex_code_hits(${SOURCE_DIR} ${_f} "${_regex}" _bad)
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "Lua API calls that can run script code outside nScript::CLuaGate:${_bad}")
endif()
message(STATUS "every call that can run script code goes through the gate")
