# The world map's sky: the dome "sky" and the cloud layer "clouds" from corvanex-modelgen,
# converted by corvanex-model, and the pictures of the times of the day, the sun and the
# lens flares from corvanex-skytextures. The archive takes them all.
add_executable(corvanex-skytextures ${CMAKE_CURRENT_LIST_DIR}/sky/SkyTexturesMain.cpp)
target_link_libraries(corvanex-skytextures PRIVATE corvanex_images corvanex_options)
target_include_directories(corvanex-skytextures PRIVATE ${CMAKE_SOURCE_DIR})

set(_sky_sources ${_model_sources_dir}/sky.gltf ${_model_sources_dir}/clouds.gltf)
add_custom_command(
  OUTPUT ${_sky_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} sky clouds
  DEPENDS corvanex-modelgen
  COMMENT "Generating the sky models"
  VERBATIM)
foreach(_sky sky clouds)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_sky}.gdl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/${_sky}.gltf ${_generated_dir}/${_sky}.gdl
    DEPENDS corvanex-model ${_model_sources_dir}/${_sky}.gltf
    COMMENT "Converting the model ${_sky}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_sky}.gdl)
endforeach()

set(_sky_textures "")
foreach(_time Dawn Day Dusk Night)
  list(APPEND _sky_textures ${_generated_dir}/Sky${_time}.tga ${_generated_dir}/Clouds${_time}.tga)
endforeach()
foreach(_picture SunGlow SunGlowLow SunRays SunRaysLow Flare1 Flare2 Flare3)
  list(APPEND _sky_textures ${_generated_dir}/${_picture}.tga)
endforeach()
add_custom_command(
  OUTPUT ${_sky_textures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-skytextures> ${_generated_dir}
  DEPENDS corvanex-skytextures
  COMMENT "Drawing the sky's pictures"
  VERBATIM)
list(APPEND _generated_files ${_sky_textures})
