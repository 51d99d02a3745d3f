#include "engine/EngineScriptHost.h"

#include "core/Input.h"
#include "engine/Engine.h"
#include "gui/MessageManager.h"

bool CEngineScriptHost::MakeThumbnail(int width, int height, std::string* jpeg) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  return engine != nullptr && engine->RenderSaveThumbnail(width, height, jpeg);
}

void CEngineScriptHost::ChangeContinent(int continent, const std::string& saveName) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine == nullptr) return;
  engine->m_sSaveName = saveName;
  if (engine->m_pInput != nullptr) engine->m_pInput->Reset();
  engine->m_nState = ES_CHANGE_CONTINENT;
  engine->m_nContinent = continent;
}

void CEngineScriptHost::ClearMessages() {
  if (CMessageManager* messages = CSingleton<CMessageManager>::m_instance) messages->Clear();
}
