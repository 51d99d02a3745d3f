#pragma once
// The engine's answers to what the lower layers ask of the layers above them: it implements
// the terrain's host interface itself, owns the engine's implementation of every other
// layer's host (engine/Engine<Layer>Host.h), and installs each in that layer's slot
// (core/HostSlot.h). docs/layer-hosts.md draws the layers and lists who answers what.
//
// Install order, from the lowest layer up (CEngine::Init calls Install before the first
// scene can exist; the engine's destructor calls Remove after the last scene is gone,
// taking them out in reverse):
//   1. core: ICoreHost (core/CoreHost.h), CEngineCoreHost.
//   2. script: IScriptHost (script/ScriptHost.h), CEngineScriptHost.
//   3. sound: ISoundHost (sound/SoundHost.h), CEngineSoundHost.
//   4. render: IRenderHost (render/RenderHost.h), CEngineRenderHost.
//   5. editor: IEditorHost (render/EditorHost.h), CEngineEditorHost.
//   6. gui: IGUIHost (gui/GUIHost.h), CEngineGUIHost.
//   7. terrain: ITerrainHost (terrain/TerrainHost.h), this class.
//   8. world: IWorldHost (world/WorldHost.h), CEngineWorldHost.
//   9. screens: IScreensHost (screens/ScreensHost.h), CEngineScreensHost.
// The hosts answer for whatever runs: with no world level (the main menu) there is no hero,
// and the terrain host says so.
#include "engine/EngineCoreHost.h"
#include "engine/EngineEditorHost.h"
#include "engine/EngineGUIHost.h"
#include "engine/EngineRenderHost.h"
#include "engine/EngineScreensHost.h"
#include "engine/EngineScriptHost.h"
#include "engine/EngineSoundHost.h"
#include "engine/EngineWorldHost.h"
#include "terrain/TerrainHost.h"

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

 private:
  CEngineCoreHost m_CoreHost;
  CEngineScriptHost m_ScriptHost;
  CEngineSoundHost m_SoundHost;
  CEngineRenderHost m_RenderHost;
  CEngineEditorHost m_EditorHost;
  CEngineGUIHost m_GUIHost;
  CEngineWorldHost m_WorldHost;
  CEngineScreensHost m_ScreensHost;
};
