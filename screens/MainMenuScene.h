#pragma once
// The main menu: the first screen of the game and the one a running game returns to. A
// Lua-described screen (GUIScene["MainMenu"]) that puts the shared camera into a fixed state
// when it is loaded, makes its own text manager current whenever it becomes the active scene,
// and understands the next-scene name "NewGame", which opens the hero choice as its child.
// Everything else (quitting, credits, other screens) is the GUIScene's and the engine's.
//
// Lua class "MainMenuSceneClass": MainMenuSceneClass:new() (arguments ignored) and the
// GUIScene method set (OnOk, OnCancel, SetPos, ChooseScene, SaveBackBuffer, SetNeedUpdate).
#include <string>

#include "core/RefPtr.h"
#include "gui/GUIScene.h"

class CMainMenuScene : public GUIScene {
 public:
  using LuaBase = GUIScene;
  static const ST_LUA_METHOD<CMainMenuScene>* LuaMethods();

  // The GUIScene of code (GUI camera state prepared); the Lua arguments are ignored and
  // there is no hero choice yet.
  explicit CMainMenuScene(nScript::TableGet& args);
  // Lets go of the hero choice (deleted when nothing else holds it), then the GUIScene.
  ~CMainMenuScene() noexcept(false) override;

  void Push() override { CLuaClass<CMainMenuScene>::Push(this); }

  // The GUIScene load, then the camera in the fixed menu state, which becomes the screen's
  // own camera state (put back at every activation).
  void Load(std::string name, const nScript::Table& args, bool capture) override;
  // The GUIScene activation, then the screen's text manager made current once more.
  void Activate(CScene* previousScene) override;
  // "NewGame": a new hero choice (the previous one let go), loaded and answered; the pending
  // name, the input and the camera stay as they are. Any other name: the GUIScene's answer.
  CScene* GetNextScene() override;

  // The hero choice made by the last "NewGame"; null before the first.
  GUIScene* GetHeroChoice() const { return m_pHeroChoice.Get(); }

  // The fixed camera of the menu: target (0, 0, 10), no rotation, distance 10, 50 degrees,
  // 1 to 30000, 4:3, not kept above the ground.
  static ST_CAMERA_STATE MenuCameraState();

 private:
  CRefPtr<GUIScene> m_pHeroChoice;
};

// Registers the Lua class "MainMenuSceneClass" (the engine's class list calls it).
void RegisterMainMenuSceneClass();
