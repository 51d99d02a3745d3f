# content/ -> Resource0.pak beside the game binary.
#
# Every Lua script is first checked with the Lua 5.1 compiler in parse-only mode, so a
# syntax error stops the build with "file:line: message". The archive is rebuilt when a
# file under content/ changes, appears or disappears: the glob is re-evaluated at build
# time (CONFIGURE_DEPENDS) and the file list is written to a manifest the archive depends
# on, so a removed file also triggers a rebuild.
find_program(CORVANEX_LUAC NAMES luac5.1 luac REQUIRED)

set(_content_dir ${CMAKE_SOURCE_DIR}/content)
set(_content_pak ${CMAKE_BINARY_DIR}/Resource0.pak)
set(_check_dir ${CMAKE_BINARY_DIR}/content-check)

file(GLOB_RECURSE _content_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${_content_dir}/*)
list(SORT _content_files)

set(_manifest ${CMAKE_BINARY_DIR}/content-manifest.txt)
list(JOIN _content_files "\n" _manifest_text)
file(CONFIGURE OUTPUT ${_manifest} CONTENT "${_manifest_text}\n")

set(_stamps "")
foreach(_file IN LISTS _content_files)
  if(NOT _file MATCHES "\\.lua$")
    continue()
  endif()
  file(RELATIVE_PATH _relative ${_content_dir} ${_file})
  set(_stamp ${_check_dir}/${_relative}.checked)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CORVANEX_LUAC} -p ${_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_file}
    COMMENT "Checking Lua syntax of content/${_relative}"
    VERBATIM)
  list(APPEND _stamps ${_stamp})
endforeach()

# The start-up videos are generated (corvanex-videogen) rather than kept in content/; the
# archive is packed from a staging folder holding content/ and the generated files.
set(_videos_dir ${CMAKE_BINARY_DIR}/content-videos)
set(_videos ${_videos_dir}/StudioLogo.bik ${_videos_dir}/logo.bik ${_videos_dir}/intro.bik
    ${_videos_dir}/ProductLogo.bik ${_videos_dir}/Notes.bik)
# The code-built spell book's videos (tools/videogen/SpellBookClips.h).
foreach(_clip Spellbook fire01 fire01Glow fire04 fire04Glow water03 water03Glow water10 water10Glow air03 air03Glow
              air05 air05Glow air07 air07Glow fireAppearance fireGlow waterAppearance waterGlow airAppearance airGlow
              earthAppearance earthGlow)
  list(APPEND _videos ${_videos_dir}/${_clip}.bik)
endforeach()
add_custom_command(
  OUTPUT ${_videos}
  COMMAND $<TARGET_FILE:corvanex-videogen> ${_videos_dir}
  DEPENDS corvanex-videogen
  COMMENT "Generating the start-up videos"
  VERBATIM)
# Content made at build time: the demo fonts (the game's font names, our own faces) and the
# colour swatches their strings are tinted with.
set(CORVANEX_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "The TrueType font the demo fonts are rendered from (fonts-dejavu-core)")
set(_generated_dir ${CMAKE_BINARY_DIR}/generated-content)
set(_generated_files "")
# Each entry is the font's name, its size in pixels per em and the width of the dark ring
# round its glyphs (fCenturyGothic: the game's texts, drawn over the world map as well as
# over panels, ringed so that a light text reads on a light wall or sky; fEditor: the world
# editor's dialogs, small lines of 14 pixels on the dialogs' own panels, so that the captions
# fit their laid-out boxes).
foreach(_font_entry fCenturyGothic:28:2 fEditor:14:0)
  string(REPLACE ":" ";" _font_pair ${_font_entry})
  list(GET _font_pair 0 _font)
  list(GET _font_pair 1 _font_pixels)
  list(GET _font_pair 2 _font_outline)
  set(_outputs ${_generated_dir}/${_font}.dds ${_generated_dir}/${_font}.dat)
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND $<TARGET_FILE:corvanex-font> font ${CORVANEX_FONT_FILE} ${_generated_dir} ${_font} --pixels ${_font_pixels}
            --outline ${_font_outline}
    DEPENDS corvanex-font ${CORVANEX_FONT_FILE}
    COMMENT "Rendering the font ${_font}"
    VERBATIM)
  list(APPEND _generated_files ${_outputs})
endforeach()
# The demo models' colours: each model material names one of these swatches as its texture
# (the palette of tools/model/gen/Palette.h).
set(_model_swatches
  mdlSkin:FFE0B090 mdlSteel:FFA8B0B8 mdlRed:FFB02828 mdlBlue:FF2848B0 mdlLeather:FF6A4426
  mdlGold:FFD8B040 mdlWhite:FFF0F0F0 mdlWood:FF7A5230 mdlLeaf:FF3C7A30 mdlRoof:FF983020
  mdlStone:FF909088 mdlFur:FF6E6E72 mdlDark:FF303030 mdlPurple:FF603090)
foreach(_swatch colorWhiteBlue:FFD8E6FF colorYellow:FFFFDC3C ${_model_swatches})
  string(REPLACE ":" ";" _pair ${_swatch})
  list(GET _pair 0 _name)
  list(GET _pair 1 _colour)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_name}.tga
    COMMAND $<TARGET_FILE:corvanex-font> swatch ${_generated_dir}/${_name}.tga ${_colour}
    DEPENDS corvanex-font
    COMMENT "Making the colour swatch ${_name}.tga"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_name}.tga)
endforeach()
# The demo models: corvanex-modelgen writes them as glTF 2.0 files, corvanex-model converts
# them into skinned models (name0.skm, name.ska, name.trk and the clip list name.clips) and
# static models (name.gdl).
set(_model_sources_dir ${CMAKE_BINARY_DIR}/model-sources)
set(_model_sources "")
foreach(_source HeroWarrior HeroMage HeroValkyrie Captain Wolf Archer Tree House Town Continent1Borders Castle CastleGate Cart Banner WarriorAppearance AppearanceBody
        HouseGizmo HouseContour TownContour TownContourCollision)
  list(APPEND _model_sources ${_model_sources_dir}/${_source}.gltf)
endforeach()
add_custom_command(
  OUTPUT ${_model_sources}
  COMMAND $<TARGET_FILE:corvanex-modelgen> ${_model_sources_dir} HeroWarrior HeroMage HeroValkyrie Captain
          Wolf Archer Tree House Town Continent1Borders Castle CastleGate Cart Banner WarriorAppearance AppearanceBody
          HouseGizmo HouseContour TownContour TownContourCollision
  DEPENDS corvanex-modelgen
  COMMENT "Generating the demo models"
  VERBATIM)
# Each NAME:SOURCE pair: corvanex-model turns SOURCE.gltf into the skinned model files
# NAME0.skm, NAME.ska, NAME.trk and NAME.clips (a macro: the outputs join _generated_files).
# NAME:SOURCE:NODE makes the mesh node NODE a rigid part (a matrix sub-object);
# NAME:SOURCE:NODE:SCALE also scales the figure and its root motion (NODE "-" for none).
macro(corvanex_convert_skinned)
  foreach(_figure ${ARGN})
    string(REPLACE ":" ";" _pair ${_figure})
    list(GET _pair 0 _name)
    list(GET _pair 1 _source)
    set(_rigid "")
    list(LENGTH _pair _fields)
    if(_fields GREATER 2)
      list(GET _pair 2 _node)
      if(NOT _node STREQUAL "-")
        set(_rigid --rigid ${_node})
      endif()
    endif()
    if(_fields GREATER 3)
      list(GET _pair 3 _scale)
      list(APPEND _rigid --scale ${_scale})
    endif()
    set(_base ${_generated_dir}/${_name})
    set(_outputs ${_base}0.skm ${_base}.ska ${_base}.trk ${_base}.clips)
    add_custom_command(
      OUTPUT ${_outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
      COMMAND $<TARGET_FILE:corvanex-model> skin ${_model_sources_dir}/${_source}.gltf ${_base} ${_rigid}
      DEPENDS corvanex-model ${_model_sources_dir}/${_source}.gltf
      COMMENT "Converting the skinned model ${_name}"
      VERBATIM)
    list(APPEND _generated_files ${_outputs})
  endforeach()
endmacro()
corvanex_convert_skinned(heroWarrior:HeroWarrior heroMage:HeroMage heroValkyrie:HeroValkyrie creatureWolf:Wolf
                         WarriorAppearance:WarriorAppearance creatureArcher:Archer:Archer.Arrow npcCaptain:Captain)
# A second name for a figure's track (NAME.ska, NAME.trk and its clip list NAME.clips copied
# from SOURCE's): clips
# built on it belong to another animation by name, so that an animation stack lets the
# current clip play out before it switches to them. The world map's armies name their
# figures' standing clips so (armys.lua, Units.lua): a figure that stops to face the hero
# finishes its stride and stands, instead of striding on in the clip it was walking with.
foreach(_alias creatureWolfStand:creatureWolf heroMageStand:heroMage)
  string(REPLACE ":" ";" _pair ${_alias})
  list(GET _pair 0 _name)
  list(GET _pair 1 _source)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_name}.ska ${_generated_dir}/${_name}.trk ${_generated_dir}/${_name}.clips
    COMMAND ${CMAKE_COMMAND} -E copy ${_generated_dir}/${_source}.ska ${_generated_dir}/${_name}.ska
    COMMAND ${CMAKE_COMMAND} -E copy ${_generated_dir}/${_source}.trk ${_generated_dir}/${_name}.trk
    COMMAND ${CMAKE_COMMAND} -E copy ${_generated_dir}/${_source}.clips ${_generated_dir}/${_name}.clips
    DEPENDS ${_generated_dir}/${_source}.ska ${_generated_dir}/${_source}.trk ${_generated_dir}/${_source}.clips
    COMMENT "Naming the track of ${_source} also ${_name}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_name}.ska ${_generated_dir}/${_name}.trk
       ${_generated_dir}/${_name}.clips)
endforeach()
# The figures of the battle: the same figures three times as large, so that one fills a
# cell of the battle's hex field and its walk carries it from cell to cell at a battle's pace.
corvanex_convert_skinned(battleWarrior:HeroWarrior:-:3 battleMage:HeroMage:-:3 battleValkyrie:HeroValkyrie:-:3
                         battleWolf:Wolf:-:3 battleArcher:Archer:Archer.Arrow:3)
foreach(_scenery Tree House Town Continent1Borders Castle CastleGate Cart Banner HouseGizmo HouseContour TownContour
        TownContourCollision)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_scenery}.gdl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/${_scenery}.gltf ${_generated_dir}/${_scenery}.gdl
    DEPENDS corvanex-model ${_model_sources_dir}/${_scenery}.gltf
    COMMENT "Converting the model ${_scenery}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_scenery}.gdl)
endforeach()
# The pillar of light of the hero's appearance: an animated model ("body", 45 frames).
add_custom_command(
  OUTPUT ${_generated_dir}/body.gdl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
  COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_sources_dir}/AppearanceBody.gltf ${_generated_dir}/body.gdl
          --animated
  DEPENDS corvanex-model ${_model_sources_dir}/AppearanceBody.gltf
  COMMENT "Converting the model body"
  VERBATIM)
list(APPEND _generated_files ${_generated_dir}/body.gdl)
# Models kept as small source files (tools/model/sources): the hero choice's ground plane and
# the ring of the lasting spells' particle meshes.
set(_model_files_dir ${CMAKE_SOURCE_DIR}/tools/model/sources)
foreach(_model PlaneIdent spRing)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_model}.gdl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated_dir}
    COMMAND $<TARGET_FILE:corvanex-model> gdl ${_model_files_dir}/${_model}.obj ${_generated_dir}/${_model}.gdl
    DEPENDS corvanex-model ${_model_files_dir}/${_model}.obj ${_model_files_dir}/${_model}.mtl
    COMMENT "Converting the model ${_model}"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_model}.gdl)
endforeach()
# The interface art, the demo sounds, the terrain, the vegetation and the models of the
# environment: each generator's own rules (in its folder) define or call the tool and
# append what they make to _generated_files.
foreach(_generator guiart/GuiArt.cmake soundgen/SoundGen.cmake terrain/Terrain.cmake terrain/EditTerrain.cmake water/Water.cmake
    vegetation/Grass.cmake vegetation/Forest.cmake model/Tufts.cmake model/Trees.cmake
    model/Sky.cmake model/Butterflies.cmake model/TownFigures.cmake model/Standards.cmake model/TacticalFog.cmake
    model/ViewerModels.cmake)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_generator})
    include(${CMAKE_CURRENT_SOURCE_DIR}/${_generator})
  endif()
endforeach()
set(_stage_dir ${CMAKE_BINARY_DIR}/content-stage)

add_custom_command(
  OUTPUT ${_content_pak}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${_content_dir} ${_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${_videos} ${_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${_generated_files} ${_stage_dir}
  COMMAND $<TARGET_FILE:corvanex-pak> pack ${_stage_dir} ${_content_pak}
  DEPENDS corvanex-pak ${_manifest} ${_content_files} ${_stamps} ${_videos} ${_generated_files}
  COMMENT "Packing content/, the generated videos, fonts and models into Resource0.pak"
  VERBATIM)
add_custom_target(corvanex_content ALL DEPENDS ${_content_pak})
