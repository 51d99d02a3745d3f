# The continent as the world editor loads it: with the editor on, the world level asks for
# "Continent<n>Edit" instead of "Continent<n>". The editor works on the same ground, so the
# Edit effect is the continent's own effect under the second name: its sName still names the
# terrain files of "Continent1", made once by corvanex-terrain. A modder who wants a
# different ground in the editor (say, without fog) puts a Continent1Edit.fx of their own
# into content/ and drops this rule.
set(_edit_effect ${_generated_dir}/Continent1Edit.fx)
add_custom_command(
  OUTPUT ${_edit_effect}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/content/Continent1.fx ${_edit_effect}
  DEPENDS ${CMAKE_SOURCE_DIR}/content/Continent1.fx
  COMMENT "Making the editor's continent effect Continent1Edit.fx"
  VERBATIM)
list(APPEND _generated_files ${_edit_effect})
