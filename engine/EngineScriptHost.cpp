#include "engine/EngineScriptHost.h"

#include <string>

#include "core/FileSystem.h"
#include "core/Input.h"
#include "engine/Engine.h"
#include "gui/MessageManager.h"
#include "world/WorldLevel.h"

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

bool CEngineScriptHost::ContinentExists(int continent) {
  CFileSystem* files = CSingleton<CFileSystem>::m_instance;
  if (continent < 0 || files == nullptr) return false;
  const std::string name = CWorldLevel::ContinentName(static_cast<unsigned>(continent), false);
  return files->Exists(name + "time.lua") && files->Exists(name + "_HeightMap.nmph");
}

void CEngineScriptHost::ClearMessages() {
  if (CMessageManager* messages = CSingleton<CMessageManager>::m_instance) messages->Clear();
}
