# The fuzz targets, one line each: a name and its source in fuzz/. The target is
# fuzz_<name>, its seeds are written to seeds/<name>/ (SeedWriter.cpp) and CTest runs it as
# the test fuzz_<name>. Included by fuzz/CMakeLists.txt (the tests) and by
# fuzz/standalone/CMakeLists.txt (the build).
set(CORVANEX_FUZZ_TARGETS
  archive:ArchiveFuzzer.cpp
  bitmap:BitmapFuzzer.cpp
  effect:EffectFuzzer.cpp
  dds:DdsFuzzer.cpp
  texture_name:TextureNameFuzzer.cpp
  image:ImageFuzzer.cpp
  keyword:KeywordFuzzer.cpp
  input_replay:InputReplayFuzzer.cpp
  glyph_table:GlyphTableFuzzer.cpp
  horizon:HorizonFuzzer.cpp
  quadtree:QuadTreeFuzzer.cpp
  gdl:GdlFuzzer.cpp
  skm:SkmFuzzer.cpp
  ska:SkaFuzzer.cpp
  wave:WaveFuzzer.cpp
  dat_file:DatFileFuzzer.cpp
  talk_dat:TalkDatFuzzer.cpp
  save_chunk:SaveChunkFuzzer.cpp
  height_map:HeightMapFuzzer.cpp
  neighbours_map:NeighboursMapFuzzer.cpp
  tesselation_levels:TesselationLevelsFuzzer.cpp
  face_adjacency:FaceAdjacencyFuzzer.cpp
  grass_map:GrassMapFuzzer.cpp
  grass_nodes:GrassNodesFuzzer.cpp
  forest_outline:ForestOutlineFuzzer.cpp
  forest_file:ForestFileFuzzer.cpp
  world_methods:WorldMethodsFuzzer.cpp
  barrier:BarrierFuzzer.cpp
  battle_methods:BattleMethodsFuzzer.cpp
  spell_icon_places:SpellIconPlacesFuzzer.cpp
  dialog_messages:DialogMessagesFuzzer.cpp
  text_chunk:TextChunkFuzzer.cpp
  patterns:PatternsFuzzer.cpp
  library:LibraryFuzzer.cpp
)
# Targets whose code reaches nearly every library: they link the main build's own libraries
# (built with the same sanitizers) instead of the clang-built readers, so that the engine is
# not compiled a second time.
set(CORVANEX_FUZZ_ENGINE_TARGETS world_methods battle_methods dialog_messages text_chunk patterns library)
# Of the engine code such a target reaches, the sources its calls enter first, relative to the
# tree: the target compiles them into itself, instrumented for coverage, ahead of the
# libraries' copies. So the main build compiles them alone, outside its batches: a batch
# holding one of them would define its functions twice in the target.
get_filename_component(_fuzz_tree ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(CORVANEX_FUZZ_ENGINE_SOURCES_world_methods WorldUnit.cpp WorldUnitLua.cpp EnemyArmy.cpp AttackSphere.cpp Border.cpp
    Hero.cpp HeroScript.cpp FiniteArgument.cpp)
list(TRANSFORM CORVANEX_FUZZ_ENGINE_SOURCES_world_methods PREPEND world/)
set(CORVANEX_FUZZ_ENGINE_SOURCES_battle_methods TacticAILua.cpp TacticLevelLua.cpp TacticCreatureLua.cpp TacticAI.cpp
    TacticAITurns.cpp TacticTroop.cpp)
list(TRANSFORM CORVANEX_FUZZ_ENGINE_SOURCES_battle_methods PREPEND tactic/)
file(GLOB CORVANEX_FUZZ_ENGINE_SOURCES_dialog_messages RELATIVE ${_fuzz_tree} ${_fuzz_tree}/gui/DXUT*.cpp)
set(CORVANEX_FUZZ_ENGINE_SOURCES_text_chunk script/TextChunkLoader.cpp script/ScriptSandbox.cpp)
set(CORVANEX_FUZZ_ENGINE_SOURCES_patterns script/PatternMatch.cpp script/PatternMatcher.cpp)
set(CORVANEX_FUZZ_ENGINE_SOURCES_library Unpack.cpp TableLoops.cpp MathRandom.cpp NumberReader.cpp LineReader.cpp
    StringRepeat.cpp TableSort.cpp)
list(TRANSFORM CORVANEX_FUZZ_ENGINE_SOURCES_library PREPEND script/)
