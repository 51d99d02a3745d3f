#include "engine/LuaInit.h"

#include "editor/EditorArmy.h"
#include "gui/Button.h"
#include "gui/ButtonAlpha.h"
#include "gui/ButtonContour.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "gui/Image.h"
#include "gui/ItemIcon.h"
#include "gui/Message.h"
#include "gui/Rect.h"
#include "gui/Text.h"
#include "gui/ToolTip.h"
#include "gui/TroopIcon.h"
#include "gui/UnitIcon.h"
#include "gui/Viewport.h"
#include "mesh/LuaParticleSystem.h"
#include "mesh/ParticleSystemMesh.h"
#include "render/LuaRenderObject.h"
#include "render/LuaWrapper.h"
#include "render/RenderString.h"
#include "screens/ChooseHeroRotator.h"
#include "screens/MainMenuScene.h"
#include "script/LuaLayer.h"
#include "script/LuaTableObject.h"
#include "sound/MusicManager.h"
#include "sound/UnitSoundManager.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "world/AttackSphere.h"
#include "world/Border.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/LuaTrigger.h"
#include "world/NPCList.h"
#include "world/Npc.h"
#include "world/WorldLevel.h"
#include "world/WorldUnit.h"

void CLuaInit::RegisterAll() {
  if (!m_bFirstRun) return;
  m_bFirstRun = false;

  // The table objects, in this order, each with the global collector:
  // "String", "LuaWrapper", "CWorldHero", then "CBorder".
  CLuaTableObject<CRenderString>::Register("String");
  RegisterLuaWrapper();
  CLuaTableObject<CHero>::Register("CWorldHero");
  CBorder::Register();

  // The class tables, in their fixed order (CLuaClass<T>::Register).
  RegisterParticleSystemMeshClass();       // 1 "ParticleSystemMesh"
  nGUI::RegisterGUIElementClass();         // 2 "GUIElement"
  nGUI::RegisterImageClass();              // 3 "Image"
  nGUI::RegisterButtonContourClass();      // 4 "ButtonContour"
  nGUI::RegisterTextClass();               // 5 "Text"
  nGUI::RegisterButtonAlphaClass();        // 6 "ButtonAlpha"
  nGUI::RegisterViewportClass();           // 7 "Viewport"
  nGUI::RegisterRectClass();               // 8 "Rect"
  RegisterParticleSystemClass();           // 9 "ParticleSystem"
  RegisterRenderObjectClass();             // 10 "RenderObject"
  RegisterChooseHeroRotatorClass();        // 11 "ChooseHeroRotator"
  RegisterGUISceneClass();                 // 12 "GUISceneClass"
  nGUI::RegisterUnitIconClass();           // 13 "UnitIcon"
  nGUI::RegisterTroopIconClass();          // 14 "TroopIcon"
  nGUI::RegisterButtonClass();             // 15 "Button"
  RegisterMainMenuSceneClass();            // 16 "MainMenuSceneClass"
  RegisterWorldUnitClass();                // 17 "WorldUnit"
  nGUI::RegisterItemIconClass();           // 18 "ItemIcon"
  RegisterLuaTriggerClass();               // 19 "LuaTrigger"
  RegisterAttackSphereClass();             // 20 "AttackSphere"
  RegisterEditorArmyClass();               // 21 "EditorArmy"
  RegisterNpcClass();                      // 22 "CNpc"
  RegisterMessageClass();                  // 23 "Message"
  CTacticLevel::RegisterLuaClass();        // 24 "GUISceneClass" (the tactical level)
  CWorldLevel::RegisterLuaClass();         // 25 "GUISceneClassWorld"
  RegisterNPCListClass();                  // 26 "NPCList"
  RegisterTacticCreatureClass();           // 27 "TacticCreature"
  nGUI::RegisterToolTipClass();            // 28 "ToolTip"
  NSound::RegisterMusicManagerClass();     // 29 "MusicManager"
  NSound::RegisterUnitSoundManagerClass(); // 30 "UnitSoundManager"
  RegisterTacticAIClass();                 // 31 "GUISceneClass" (the turn engine)
  RegisterEnemyArmyClass();                // 32 "EnemyArmy"

  lua::DoFile("MainInit");
}
