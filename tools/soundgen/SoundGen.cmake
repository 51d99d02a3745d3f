# corvanex-soundgen synthesizes the demo sounds and music (RIFF/WAVE, 16-bit PCM) into the
# generated content; the archive takes every file it writes. The names are the ones the
# demo scripts, the interface and the game's events play; DemoSounds.cpp makes each.
add_executable(corvanex-soundgen
  ${CMAKE_CURRENT_LIST_DIR}/SoundGenMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoSounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoMusic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveWriter.cpp)
target_link_libraries(corvanex-soundgen PRIVATE corvanex_options)

set(_soundgen_outputs "")
foreach(_sound
    MusicMenu MusicWorld MusicBattle AmbientWind AmbientWater BirdChirp
    Step_land1 Step_land2 Step_land3 Step_land4
    Water_step1_1 Water_step1_2 Water_step1_3 Water_step1_4
    Water_step2_1 Water_step2_2 Water_step2_3 Water_step2_4
    Swing1 Swing2 BlowMetal1 BlowMetal2 BlowFlesh1 BlowFlesh2
    press1 ButtonClick ButtonHover begining get_level2_01 teleport_in resurrection
    FireStrike)
  list(APPEND _soundgen_outputs ${_generated_dir}/${_sound}.wav)
endforeach()
add_custom_command(
  OUTPUT ${_soundgen_outputs}
  COMMAND $<TARGET_FILE:corvanex-soundgen> ${_generated_dir}
  DEPENDS corvanex-soundgen
  COMMENT "Synthesizing the demo sounds and music"
  VERBATIM)
list(APPEND _generated_files ${_soundgen_outputs})
