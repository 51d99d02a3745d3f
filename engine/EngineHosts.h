#pragma once
// The engine's answers to what the lower layers ask of the layers above them: it implements
// each layer's host interface in this one class and installs itself in that layer's slot
// (core/HostSlot.h). docs/layer-hosts.md draws the layers and lists who answers what.
//
// Install order (CEngine::Init calls Install before the first scene can exist; the
// engine's destructor calls Remove after the last scene is gone, taking them out in reverse):
//   1. terrain: ITerrainHost (terrain/TerrainHost.h).
//   2. script: IScriptHost (script/ScriptHost.h), answered by CEngineScriptHost.
//   3. render: IRenderHost (render/RenderHost.h), answered by CEngineRenderHost.
// The hosts answer for whatever runs: with no world level (the main menu) there is no hero,
// and the terrain host says so.
#include "terrain/TerrainHost.h"

class CEngineScriptHost;

class CEngineHosts final : public ITerrainHost {
 public:
  // Installs every host of the engine in the order above. Tests that build parts of the game
  // by hand call it too.
  static void Install();
  // Removes them in reverse order; a host another installer put in its slot stays.
  static void Remove();
  // The engine's script host (it keeps the attacking army's name of the last load).
  static const CEngineScriptHost& GetScriptHost();

  // ITerrainHost: a test scene's walking figure while one runs, else the world level's hero.
  bool GetHeroPosition(D3DXVECTOR3& out) const override;
  bool IsHeroMoving() const override;
  bool IsInBattle() const override;
  // The engine keeps the manager's volume for the next one (CEngine::ReleaseContinentAmbientSound).
  void ReleaseAmbientSound(NSound::AmbientSoundManager* manager) override;
};
