# The world map's butterflies: corvanex-modelgen writes the two flapping models as glTF,
# corvanex-model bakes their wing beat into key frames ("Butterfly1.gdl", "Butterfly2.gdl").
set(_butterfly_models Butterfly1 Butterfly2)
set(_butterfly_sources "")
foreach(_butterfly ${_butterfly_models})
  list(APPEND _butterfly_sources ${_model_sources_dir}/${_butterfly}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_butterfly_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} ${_butterfly_models}
  DEPENDS corvanex-modelgen
  COMMENT "Generating the butterfly models"
  VERBATIM)
foreach(_butterfly ${_butterfly_models})
  add_custom_command(
    OUTPUT ${_generated_dir}/${_butterfly}.gdl ${_generated_dir}/${_butterfly}.clips
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/${_butterfly}.gltf
            ${_generated_dir}/${_butterfly}.gdl --animated
    DEPENDS corvanex-model ${_model_sources_dir}/${_butterfly}.gltf
    COMMENT "Converting the butterfly model ${_butterfly}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_butterfly}.gdl)
endforeach()
