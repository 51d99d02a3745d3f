# The town's animated figures: corvanex-modelgen writes the smith, the dog and the town gate
# as skinned glTF figures, corvanex-model turns each into the skinned model files
# (NAME0.skm, NAME.ska, NAME.trk, NAME.clips) that the scripts name as
# "NAME.skm;1;NAME.ska".
set(_town_figures townSmith:Smith townDog:Dog townGate:TownGate)
set(_town_figure_models Smith Dog TownGate)
set(_town_figure_sources "")
foreach(_model ${_town_figure_models})
  list(APPEND _town_figure_sources ${_model_sources_dir}/${_model}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_town_figure_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} ${_town_figure_models}
  DEPENDS corvanex-modelgen
  COMMENT "Generating the town figures"
  VERBATIM)
corvanex_convert_skinned(${_town_figures})
