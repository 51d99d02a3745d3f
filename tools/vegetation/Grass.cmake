# corvanex-vegetation grass makes the demo continent's grass data from its height map: the
# presence, edge and colour masks, the two node grasses' blade fields and textures, and the
# grass map built from the masks; the continent's description gives the clearings left bare.
# The archive takes them all.
set(_grass_outputs "")
foreach(_file maskContinent1GrassPresence.bmp Continent1GrassColor.bmp Continent1GrassMap.dat
    NodeGrass1Nodes.dat NodeGrass2Nodes.dat NodeGrass1.dds NodeGrass2.dds)
  list(APPEND _grass_outputs ${_generated_dir}/${_file})
endforeach()
foreach(_pattern RANGE 2 16)
  string(LENGTH "${_pattern}" _digits)
  if(_digits EQUAL 1)
    set(_pattern "0${_pattern}")
  endif()
  list(APPEND _grass_outputs ${_generated_dir}/maskGrassCross${_pattern}_01.bmp)
endforeach()
add_custom_command(
  OUTPUT ${_grass_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-vegetation> grass ${CMAKE_BINARY_DIR}/terrain-content/Continent1_HeightMap ${_generated_dir}
          ${CMAKE_SOURCE_DIR}/content/Continent1Terrain.txt
  DEPENDS corvanex-vegetation ${CMAKE_BINARY_DIR}/terrain-content/Continent1_HeightMap.nmph
          ${CMAKE_SOURCE_DIR}/content/Continent1Terrain.txt
  COMMENT "Making the grass data of Continent1"
  VERBATIM)
list(APPEND _generated_files ${_grass_outputs})
# The tool writes its pictures with the terrain tool's and the font tool's writers; the
# tool's target is defined after the content rules.
cmake_language(DEFER CALL target_sources corvanex-vegetation PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/terrain/GroundPictures.cpp
  ${CMAKE_SOURCE_DIR}/tools/terrain/ContinentShape.cpp ${CMAKE_SOURCE_DIR}/tools/terrain/ContinentDescription.cpp)
