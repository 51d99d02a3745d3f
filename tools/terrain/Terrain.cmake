# corvanex-terrain makes the demo continent's terrain data from its description in content/
# (the height map, both meshes and quadtrees, the face adjacency and the refinement's files);
# corvanex-horizon then makes the occlusion data of both trees. The archive takes them all.
add_executable(corvanex-terrain
  ${CMAKE_CURRENT_LIST_DIR}/TerrainMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContinentDescription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContinentShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContinentWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroundPictures.cpp)
target_link_libraries(corvanex-terrain PRIVATE corvanex_images terrain corvanex_modelwrite corvanex_options)

set(_terrain_description ${CMAKE_SOURCE_DIR}/content/Continent1Terrain.txt)
set(_terrain_dir ${CMAKE_BINARY_DIR}/terrain-content)
set(_terrain_outputs "")
foreach(_suffix _HeightMap.nmph _Mesh.gdl Reflection_Mesh.gdl _QuadTree.dat Reflection_QuadTree.dat
    _QuadTree.dat.arr _TesselationRadiuses.dat _TesselationKoeff.dat _TesselationFacesByBoxes.dat
    _TesselationLevels.dat _TesselationNeighboursMap.dat Grass.dds Rock.dds Sand.dds Clouds.dds Mask.tga
    Zones.bmp)
  list(APPEND _terrain_outputs ${_terrain_dir}/Continent1${_suffix})
endforeach()
add_custom_command(
  OUTPUT ${_terrain_outputs}
  COMMAND $<TARGET_FILE:corvanex-terrain> ${_terrain_description} ${_terrain_dir}
  DEPENDS corvanex-terrain ${_terrain_description}
  COMMENT "Making the terrain of Continent1"
  VERBATIM)

set(_horizon_dir ${_terrain_dir}/horizon)
set(_horizon_outputs ${_horizon_dir}/Resource/Continent/Continent1_Horizone.dat
    ${_horizon_dir}/Resource/Continent/Continent1Reflection_Horizone.dat)
add_custom_command(
  OUTPUT ${_horizon_outputs}
  COMMAND $<TARGET_FILE:corvanex-horizon> ${_terrain_dir}/Continent1_QuadTree.dat ${_horizon_dir} Continent1_Horizone.dat
  COMMAND $<TARGET_FILE:corvanex-horizon> ${_terrain_dir}/Continent1Reflection_QuadTree.dat ${_horizon_dir}
          Continent1Reflection_Horizone.dat
  DEPENDS corvanex-horizon ${_terrain_dir}/Continent1_QuadTree.dat ${_terrain_dir}/Continent1Reflection_QuadTree.dat
  COMMENT "Making the horizon files of Continent1"
  VERBATIM)
list(APPEND _generated_files ${_terrain_outputs} ${_horizon_outputs})
