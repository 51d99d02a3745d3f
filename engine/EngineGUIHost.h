#pragma once
// The engine's answers to the screens of the interface (gui/GUIHost.h): their requests become
// the engine's state changes, a cancelled screen goes back to the battle or the world level,
// and the screens built in code are those of the screens layer (screens/CodeScenesByName.h).
// Installed by CEngineHosts.
#include "gui/GUIHost.h"

class CEngineGUIHost final : public IGUIHost {
 public:
  // Without an engine (tests that build screens by hand and install the engine's hosts) a
  // request changes nothing.
  void Request(E_GUI_ENGINE_REQUEST request) override;
  // The battle's scene while the world level's battle runs, else the world level; null
  // without a world level.
  CScene* GetCancelTarget() override;
  CScene* OpenCodeScene(GUIScene* opener, const std::string& name, bool* owned) override;
};
