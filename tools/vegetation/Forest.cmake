# The forest files of the demo continent: corvanex-vegetation runs the game's forest
# generator over the outlines in content/ (name + ".dat") with the tree sets and forests of
# content/worldlevel.lua and the continent's height map. The draws are seeded, so every
# build writes the same bytes.
set(_forest_names ForestNorth ForestEast ForestSouth)
set(_forest_outputs "")
set(_forest_outlines "")
foreach(_forest IN LISTS _forest_names)
  list(APPEND _forest_outputs ${_generated_dir}/${_forest}.fst)
  list(APPEND _forest_outlines ${CMAKE_SOURCE_DIR}/content/${_forest}.dat)
endforeach()
add_custom_command(
  OUTPUT ${_forest_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-vegetation> forest ${CMAKE_SOURCE_DIR}/content/worldlevel.lua
          ${_terrain_dir}/Continent1_HeightMap.nmph ${CMAKE_SOURCE_DIR}/content ${_generated_dir}
  DEPENDS corvanex-vegetation ${CMAKE_SOURCE_DIR}/content/worldlevel.lua ${_forest_outlines}
          ${_terrain_dir}/Continent1_HeightMap.nmph
  COMMENT "Growing the forests of Continent1"
  VERBATIM)
list(APPEND _generated_files ${_forest_outputs})

# The map screen's picture of Continent1: its height map with the forests' outlines drawn in.
add_custom_command(
  OUTPUT ${_generated_dir}/mapContinent1.tga
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-vegetation> map ${_terrain_dir}/Continent1_HeightMap.nmph
          ${_generated_dir}/mapContinent1.tga ${_forest_outlines}
  DEPENDS corvanex-vegetation ${_forest_outlines} ${_terrain_dir}/Continent1_HeightMap.nmph
  COMMENT "Drawing the map of Continent1"
  VERBATIM)
list(APPEND _generated_files ${_generated_dir}/mapContinent1.tga)
