# content/ -> Resource0.pak beside the game binary.
#
# Every Lua script is first checked with the Lua 5.1 compiler in parse-only mode, so a
# syntax error stops the build with "file:line: message". The archive is rebuilt when a
# file under content/ changes, appears or disappears: the glob is re-evaluated at build
# time (CONFIGURE_DEPENDS) and the file list is written to a manifest the archive depends
# on, so a removed file also triggers a rebuild.
find_program(CORVANEX_LUAC NAMES luac5.1 luac REQUIRED)

set(_content_dir ${CMAKE_SOURCE_DIR}/content)
set(_content_pak ${CMAKE_BINARY_DIR}/Resource0.pak)
set(_check_dir ${CMAKE_BINARY_DIR}/content-check)

file(GLOB_RECURSE _content_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${_content_dir}/*)
list(SORT _content_files)

set(_manifest ${CMAKE_BINARY_DIR}/content-manifest.txt)
list(JOIN _content_files "\n" _manifest_text)
file(CONFIGURE OUTPUT ${_manifest} CONTENT "${_manifest_text}\n")

set(_stamps "")
foreach(_file IN LISTS _content_files)
  if(NOT _file MATCHES "\\.lua$")
    continue()
  endif()
  file(RELATIVE_PATH _relative ${_content_dir} ${_file})
  set(_stamp ${_check_dir}/${_relative}.checked)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CORVANEX_LUAC} -p ${_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_file}
    COMMENT "Checking Lua syntax of content/${_relative}"
    VERBATIM)
  list(APPEND _stamps ${_stamp})
endforeach()

add_custom_command(
  OUTPUT ${_content_pak}
  COMMAND $<TARGET_FILE:corvanex-pak> pack ${_content_dir} ${_content_pak}
  DEPENDS corvanex-pak ${_manifest} ${_content_files} ${_stamps}
  COMMENT "Packing content/ into Resource0.pak"
  VERBATIM)
add_custom_target(corvanex_content ALL DEPENDS ${_content_pak})
