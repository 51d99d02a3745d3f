# The battle's fog ring: corvanex-modelgen writes the 48 points of the ring as a flat glTF
# model, corvanex-model converts it into "TacticalFogIdent.gdl", whose points the fog reads.
add_custom_command(
  OUTPUT ${_model_sources_dir}/TacticalFogIdent.gltf
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} TacticalFogIdent
  DEPENDS corvanex-modelgen
  COMMENT "Generating the battle's fog ring"
  VERBATIM)
add_custom_command(
  OUTPUT ${_generated_dir}/TacticalFogIdent.gdl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/TacticalFogIdent.gltf
          ${_generated_dir}/TacticalFogIdent.gdl
  DEPENDS corvanex-model ${_model_sources_dir}/TacticalFogIdent.gltf
  COMMENT "Converting the battle's fog ring"
  VERBATIM)
list(APPEND _generated_files ${_generated_dir}/TacticalFogIdent.gdl)
