#pragma once
// What the screens of the interface need from the layers above them: the engine's state
// changes they ask for (leave to the next scene, keep a way back, a new game, the main menu
// with the credits), the scene a cancelled screen goes back to, and the screens built in code
// that a Lua screen opens by name. The engine implements it (engine/EngineGUIHost.h) and
// installs it at start-up in CHostSlot<IGUIHost>; tests install a stand-in
// (tests/support/FakeGUIHost.h).
#include <string>

class CScene;
class GUIScene;

// The engine state changes a screen asks for.
enum class E_GUI_ENGINE_REQUEST {
  NextScene,    // go to the current scene's next scene and resume it
  ReturnScene,  // go to the next scene keeping a way back
  NewGame,      // rebuild the scripts and start a new game
  MainMenuWithCredits,  // leave for a new main menu that opens with the credits
};

class IGUIHost {
 public:
  static constexpr const char* HOST_NAME = "GUI host (IGUIHost)";

  virtual ~IGUIHost() = default;
  // Changes the engine's state as asked (scenes never switch themselves).
  virtual void Request(E_GUI_ENGINE_REQUEST request) = 0;
  // Where a cancelled screen goes back to: the battle's scene while a battle runs, else the
  // world level; null when there is no world level (the screen keeps its previous scene).
  virtual CScene* GetCancelTarget() = 0;
  // The screen built in code that `opener` opens by name with ChooseScene ("Spell book",
  // "ArmyPlaces", ...), and in *owned whether the opener owns it (else it is borrowed, a
  // single instance); null when the name is no such screen (a Lua screen of that name opens).
  virtual CScene* OpenCodeScene(GUIScene* opener, const std::string& name, bool* owned) = 0;
};
