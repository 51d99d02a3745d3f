#include "engine/EngineScreensHost.h"

#include "core/Singleton.h"
#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "world/WorldLevel.h"

void CEngineScreensHost::SetClearColor(D3DCOLOR colour) {
  if (CEngine* engine = CSingleton<CEngine>::m_instance) engine->SetClearColor(colour);
}

bool CEngineScreensHost::IsWorldLevel(CScene* scene) {
  while (auto* screen = dynamic_cast<GUIScene*>(scene)) scene = screen->GetPrevScene();
  return scene != nullptr && scene == CWorldLevel::s_pEngineLevel;
}
