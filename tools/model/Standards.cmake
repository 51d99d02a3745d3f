# The battle's banners: corvanex-modelgen writes the hero's and the wolf packs' flags as
# skinned glTF models (120 frames: waving, falling, lying), corvanex-model turns each into the
# skinned model files (NAME0.skm, NAME.ska, NAME.trk, NAME.clips) that the Lua table
# Standard names as "NAME.skm;1;NAME.ska".
set(_standard_models StandardHero StandardWolves)
set(_standard_sources "")
foreach(_model ${_standard_models})
  list(APPEND _standard_sources ${_model_sources_dir}/${_model}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_standard_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} ${_standard_models}
  DEPENDS corvanex-modelgen
  COMMENT "Generating the battle banners"
  VERBATIM)
corvanex_convert_skinned(standardHero:StandardHero standardWolves:StandardWolves)
