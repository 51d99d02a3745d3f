# The grass tufts around the hero: corvanex-modelgen writes the variants of both layers as
# glTF files, corvanex-model turns each into "<name>.gdl"; their textures are one-colour
# swatches with their mip levels (the blades' shape is in the geometry, the effect shades
# them from foot to tip).
set(_tuft_names Grass1Tuft0 Grass1Tuft1 Grass1Tuft2 Grass2Tuft0 Grass2Tuft1 Grass2Tuft2)
set(_tuft_sources "")
foreach(_tuft ${_tuft_names})
  list(APPEND _tuft_sources ${_model_sources_dir}/${_tuft}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_tuft_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} ${_tuft_names}
  DEPENDS corvanex-modelgen
  COMMENT "Generating the grass tufts"
  VERBATIM)
foreach(_tuft ${_tuft_names})
  add_custom_command(
    OUTPUT ${_generated_dir}/${_tuft}.gdl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/${_tuft}.gltf ${_generated_dir}/${_tuft}.gdl
    DEPENDS corvanex-model ${_model_sources_dir}/${_tuft}.gltf
    COMMENT "Converting the grass tuft ${_tuft}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_tuft}.gdl)
endforeach()
foreach(_swatch Grass1Tuft:FF4E8A2C Grass2Tuft:FF6A9A34)
  string(REPLACE ":" ";" _pair ${_swatch})
  list(GET _pair 0 _name)
  list(GET _pair 1 _colour)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_name}.dds
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-font> swatch ${_generated_dir}/${_name}.dds ${_colour}
    DEPENDS corvanex-font
    COMMENT "Making the grass tuft colour ${_name}.dds"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_name}.dds)
endforeach()
