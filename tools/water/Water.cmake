# corvanex-watergen writes the world map's animated water model ("Water.gdl") into the
# generated content; the archive takes it with the other generated files.
add_executable(corvanex-watergen ${CMAKE_CURRENT_LIST_DIR}/WaterGenMain.cpp)
target_link_libraries(corvanex-watergen PRIVATE corvanex_modelwrite corvanex_options)
target_include_directories(corvanex-watergen PRIVATE ${CMAKE_SOURCE_DIR})

add_custom_command(
  OUTPUT ${_generated_dir}/Water.gdl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-watergen> ${_generated_dir}/Water.gdl
  DEPENDS corvanex-watergen
  COMMENT "Writing the water model"
  VERBATIM)
list(APPEND _generated_files ${_generated_dir}/Water.gdl)
