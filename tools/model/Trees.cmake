# The tree models' textures: corvanex-treetextures draws bark, needles, leaves and a
# stump's cut from fixed patterns.
add_executable(corvanex-treetextures ${CMAKE_CURRENT_LIST_DIR}/treetex/TreeTexturesMain.cpp)
target_link_libraries(corvanex-treetextures PRIVATE corvanex_images corvanex_options)
target_include_directories(corvanex-treetextures PRIVATE ${CMAKE_SOURCE_DIR})
set(_tree_textures "")
foreach(_texture TreeFirBark TreeBirchBark TreeNeedles TreeLeaves TreeCut)
  list(APPEND _tree_textures ${_generated_dir}/${_texture}.dds)
endforeach()
add_custom_command(
  OUTPUT ${_tree_textures}
  COMMAND $<TARGET_FILE:corvanex-treetextures> ${_generated_dir}
  DEPENDS corvanex-treetextures
  COMMENT "Drawing the tree textures"
  VERBATIM)
list(APPEND _generated_files ${_tree_textures})

# The forest's tree models: corvanex-modelgen writes every tree (trunk and swaying foliage),
# its far planes (name + "P") and its stump (name + "Stump") as glTF; corvanex-model
# converts them, the trees with their key frames.
set(_tree_names Fir1 Fir2 Fir3 Birch1 Birch2 Birch3)
set(_tree_models "")
foreach(_tree IN LISTS _tree_names)
  list(APPEND _tree_models ${_tree} ${_tree}P ${_tree}Stump)
endforeach()
set(_tree_sources_dir ${CMAKE_BINARY_DIR}/model-sources/trees)
set(_tree_sources "")
foreach(_model IN LISTS _tree_models)
  list(APPEND _tree_sources ${_tree_sources_dir}/${_model}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_tree_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_tree_sources_dir} ${_tree_models}
  DEPENDS corvanex-modelgen
  COMMENT "Generating the tree models"
  VERBATIM)
foreach(_model IN LISTS _tree_models)
  set(_animated "")
  if(_model IN_LIST _tree_names)
    set(_animated --animated)
  endif()
  add_custom_command(
    OUTPUT ${_generated_dir}/${_model}.gdl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_tree_sources_dir}/${_model}.gltf ${_generated_dir}/${_model}.gdl
            ${_animated}
    DEPENDS corvanex-model ${_tree_sources_dir}/${_model}.gltf
    COMMENT "Converting the tree model ${_model}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_model}.gdl)
endforeach()
