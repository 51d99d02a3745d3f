#pragma once
// The engine's answers to what the lower layers ask of the layers above them: it implements
// the terrain's host interface itself, owns the engine's implementation of every other
// layer's host (engine/Engine<Layer>Host.h), and installs each in that layer's slot
// (core/HostSlot.h). docs/layer-hosts.md draws the layers and lists who answers what.
//
// Install order (CEngine::Init calls Install before the first scene can exist; the
// engine's destructor calls Remove after the last scene is gone, taking them out in reverse):
//   1. terrain: ITerrainHost (terrain/TerrainHost.h).
//   2. gui: IGUIHost (gui/GUIHost.h), CEngineGUIHost.
//   3. world: IWorldHost (world/WorldHost.h), CEngineWorldHost.
//   4. screens: IScreensHost (screens/ScreensHost.h), CEngineScreensHost.
//   5. tactic: ITacticHost (tactic/TacticHost.h), CEngineTacticHost.
//   6. editor: IEditorHost (render/EditorHost.h), CEngineEditorHost.
// The hosts answer for whatever runs: with no world level (the main menu) there is no hero,
// and the terrain host says so.
#include "engine/EngineEditorHost.h"
#include "engine/EngineGUIHost.h"
#include "engine/EngineScreensHost.h"
#include "engine/EngineTacticHost.h"
#include "engine/EngineWorldHost.h"
#include "terrain/TerrainHost.h"

class CEngineHosts final : public ITerrainHost {
 public:
  // Installs every host of the engine in the order above. Tests that build parts of the game
  // by hand call it too.
  static void Install();
  // Removes them in reverse order; a host another installer put in its slot stays.
  static void Remove();

  // ITerrainHost: a test scene's walking figure while one runs, else the world level's hero.
  bool GetHeroPosition(D3DXVECTOR3& out) const override;
  bool IsHeroMoving() const override;
  bool IsInBattle() const override;

 private:
  CEngineGUIHost m_GUIHost;
  CEngineWorldHost m_WorldHost;
  CEngineScreensHost m_ScreensHost;
  CEngineTacticHost m_TacticHost;
  CEngineEditorHost m_EditorHost;
};
