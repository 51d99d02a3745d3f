# The developer scenes' models: corvanex-modelgen writes the creature torso (with its clip
# "twist"), the background sphere and the skeleton marker as glTF models, corvanex-model
# converts them into "torso.gdl" (30 animated frames), "SphereIdent.gdl" and "Skeleton.gdl".
set(_viewer_models torso SphereIdent Skeleton)
set(_viewer_sources "")
foreach(_model ${_viewer_models})
  list(APPEND _viewer_sources ${_model_sources_dir}/${_model}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_viewer_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} ${_viewer_models}
  DEPENDS corvanex-modelgen
  COMMENT "Generating the developer scenes' models"
  VERBATIM)
foreach(_model ${_viewer_models})
  set(_animated "")
  if(_model STREQUAL "torso")
    set(_animated --animated)
  endif()
  add_custom_command(
    OUTPUT ${_generated_dir}/${_model}.gdl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/${_model}.gltf ${_generated_dir}/${_model}.gdl
            ${_animated}
    DEPENDS corvanex-model ${_model_sources_dir}/${_model}.gltf
    COMMENT "Converting the model ${_model}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_model}.gdl)
endforeach()
