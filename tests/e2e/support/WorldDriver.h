#pragma once
// A player's hands on the world map of the running game: the game menu's screens chosen with
// clicks. It reads the game only to decide, as a player reads the screen; every act is an
// input event.
#include <string>

class CEngineHarness;

class CWorldDriver {
 public:
  explicit CWorldDriver(CEngineHarness& game) : m_Game(game) {}

  // The game menu (Escape), one of its buttons, and then a button of the screen that opens
  // (Save, "Slot 1"). Fails the test when a screen does not open or a button is missing.
  void ChooseInGameMenu(const std::string& button, const std::string& screen, const std::string& choice);

 private:
  CEngineHarness& m_Game;
};
