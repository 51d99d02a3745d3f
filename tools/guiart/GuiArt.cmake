# corvanex-guiart draws the interface art (buttons, window, tooltip back, slots, artefacts, the
# mask bitmap; the world map's loading bars, compass, dialog picture and NPC sign) into the generated
# content; the archive takes every file it writes.
add_executable(corvanex-guiart
  ${CMAKE_CURRENT_LIST_DIR}/GuiArtMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BattlePictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellBookPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArmyPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorSkin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Canvas.cpp)
target_link_libraries(corvanex-guiart PRIVATE corvanex_images corvanex_options)

set(_guiart_outputs "")
foreach(_picture guiButton.tga guiButtonHover.tga guiButtonDisabled.tga guiRound.tga guiRoundContour.tga
                 guiGem.tga guiGemGlow.tga guiWindow.tga guiTooltip.tga guiSlot.tga guiSelect.tga
                 guiItemPlace.tga guiItemSword.tga guiItemShield.tga guiItemRing.tga guiUnitBack.tga
                 ground01.dds guiMask.bmp
                 loadWarriorBgnd.tga loadWarriorAlpha.tga loadWarriorBar.tga
                 loadMageBgnd.tga loadMageAlpha.tga loadMageBar.tga
                 loadValkyrBgnd.tga loadValkyrAlpha.tga loadValkyrBar.tga
                 hudSpellBook.tga hudMap.tga hudArmy.tga hudInventory.tga hudNotes.tga
                 compassDial.tga compassNeedle.tga bgndDialog.tga !npc.dds)
  list(APPEND _guiart_outputs ${_generated_dir}/${_picture})
endforeach()
# The battle's marker glows (12 frames each) and the health bar's skull.
foreach(_frame 000 001 002 003 004 005 006 007 008 009 010 011)
  foreach(_glow glowmove glowattack)
    list(APPEND _guiart_outputs ${_generated_dir}/${_glow}${_frame}.tga)
  endforeach()
endforeach()
list(APPEND _guiart_outputs ${_generated_dir}/iskull.dds)
# The fire ball's tile sheet.
list(APPEND _guiart_outputs ${_generated_dir}/fireBall.tga)
# The defeat screen's pictures.
foreach(_picture scrYouAreDead.tga scrIlsaDead.tga scrCorinDead.tga scrAldricDead.tga)
  list(APPEND _guiart_outputs ${_generated_dir}/${_picture})
endforeach()
# The pictures of the screens built from layout records, and the map screen's marks.
foreach(_picture scrVictoryBgnd.tga scrLegendBgnd.tga scrLegendButton.tga scrLegendMask.bmp scrLegendClose.tga
                 mapMarkTown.tga mapMarkHero.tga mapMarkArmy.tga)
  list(APPEND _guiart_outputs ${_generated_dir}/${_picture})
endforeach()
# The code-built spell book's page masks and spell pictures.
foreach(_picture maskSelectPage1Fire.bmp maskSelectPage2Water.bmp maskSelectPage3Air.bmp maskSelectPage4Earth.bmp
                 fire01.tga fire04.tga water03.tga water10.tga air03.tga air05.tga air07.tga)
  list(APPEND _guiart_outputs ${_generated_dir}/${_picture})
endforeach()
# The army screen's, the notes book's and the statistics screen's pictures and masks.
foreach(_picture AS_maskSelect.bmp AS_Soldier.tga AS_Level1Empty.tga AS_PlacesDenied.tga
                 AS_DismissTroop.tga AS_DismissTroop_s.tga AS_DismissTroop_n.tga
                 AS_DismissUnit.tga AS_DismissUnit_s.tga AS_DismissUnit_n.tga
                 Bubbles.bmp Stat_BattleIcon.tga Stat_GoldIcon.tga Stat_Parameters.tga Stat_QuestsIcon.tga
                 Stat_WarriorRank0Soldier.tga)
  list(APPEND _guiart_outputs ${_generated_dir}/${_picture})
endforeach()
foreach(_level 1 2 3 4 5)
  list(APPEND _guiart_outputs ${_generated_dir}/AS_SelectionLevel${_level}.tga)
endforeach()
foreach(_rank 0Soldier 1Sergeant 2Lieutenant 3Captain 4Colonel 5General 6Marshal 7Lord 8King 9Imperor)
  list(APPEND _guiart_outputs ${_generated_dir}/AS_PlacesAccessed${_rank}.tga ${_generated_dir}/AS_TWarrior${_rank}.tga)
  if(NOT _rank STREQUAL "0Soldier")
    list(APPEND _guiart_outputs ${_generated_dir}/AS_Lines${_rank}.tga)
  endif()
endforeach()
foreach(_frame 000 014 046 058 092 104 138 150 184 195)
  list(APPEND _guiart_outputs ${_generated_dir}/Notcl${_frame}.tga ${_generated_dir}/maskSelectNotes${_frame}.bmp)
endforeach()
# The world editor's dialog skin.
list(APPEND _guiart_outputs ${_generated_dir}/EditorSkin.tga)
add_custom_command(
  OUTPUT ${_guiart_outputs}
  COMMAND $<TARGET_FILE:corvanex-guiart> ${_generated_dir}
  DEPENDS corvanex-guiart
  COMMENT "Drawing the interface art"
  VERBATIM)
list(APPEND _generated_files ${_guiart_outputs})
