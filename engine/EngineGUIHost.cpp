#include "engine/EngineGUIHost.h"

#include "core/Singleton.h"
#include "engine/Engine.h"
#include "engine/EngineWorldHost.h"
#include "screens/CodeScenesByName.h"
#include "world/WorldLevel.h"
#include "world/iTacticLevel.h"

void CEngineGUIHost::Request(E_GUI_ENGINE_REQUEST request) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine == nullptr) return;
  switch (request) {
    case E_GUI_ENGINE_REQUEST::NextScene:
      engine->SetState(ES_NEXT_SCENE);
      break;
    case E_GUI_ENGINE_REQUEST::ReturnScene:
      engine->SetState(ES_RETURN_SCENE);
      break;
    case E_GUI_ENGINE_REQUEST::NewGame:
      engine->SetState(ES_NEW_GAME);
      break;
    case E_GUI_ENGINE_REQUEST::MainMenuWithCredits:
      engine->m_bShowCredits = true;
      engine->SetState(ES_MAIN_MENU);
      break;
  }
}

CScene* CEngineGUIHost::GetCancelTarget() {
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level == nullptr) return nullptr;
  if (level->IsInBattle()) {
    if (iTacticLevel* battle = CEngineWorldHost::BattleLevel()) return battle->GetScene();
  }
  return level;
}

CScene* CEngineGUIHost::OpenCodeScene(GUIScene* opener, const std::string& name, bool* owned) {
  return ::OpenCodeScene(opener, name, owned);
}
