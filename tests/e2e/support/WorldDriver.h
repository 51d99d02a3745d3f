#pragma once
// A player's hands on the world map of the running game: the camera turned with the cursor
// at a screen edge, the hero walked with the movement keys (which go by the camera), the
// cursor moved over a figure until it shows "Use", a talk begun by a click there, and the
// game menu's screens chosen with clicks. It reads the camera and the hero only to decide,
// as a player reads the screen; every act is an input event.
#include <memory>
#include <string>

#include "platform/D3DX9Math.h"

class CEngineHarness;
class CNpc;
class EnemyArmy;

// The game started without the menu in a width x height window, and run (undrawn, for
// speed) until the hero's appearance has ended and he is shown on the world map. Fails the
// test when the map or the hero does not come.
void StartWithTheHeroShown(std::unique_ptr<CEngineHarness>& game, int width, int height);

class CWorldDriver {
 public:
  // The window's size is the screen size of the running settings.
  explicit CWorldDriver(CEngineHarness& game);

  // The enemy army of that name on the current world map; null when there is none.
  static EnemyArmy* ArmyNamed(const std::string& name);

  // The pixel where the camera shows a world point, `margin` inside the screen; false when it
  // shows it nowhere there.
  bool PixelOf(const D3DXVECTOR3& p, int margin, int& x, int& y) const;
  // The angle in degrees from where the camera looks, on the ground, to the way from the hero
  // to the place: positive to the left.
  float AngleFromView(const D3DXVECTOR3& place) const;

  // Walks the hero to within `near` of the place with the movement keys: each few steps the
  // one or two keys that head nearest the place are held. False when he did not get there.
  bool WalkHeroTo(const D3DXVECTOR3& place, float near);
  // Turns the camera with the cursor at a screen edge until the place shows in the middle
  // half of the screen (the other edge is tried when the first turns it away); the cursor
  // then goes back to the middle. False when the place is not in view.
  bool TurnCameraTowards(const D3DXVECTOR3& place);
  // Moves the cursor up the figure's middle until the level shows the "Use" cursor over it;
  // the pixel where it did, or false.
  bool FindUseCursorOn(CNpc* npc, int& x, int& y);

  // The talk with a person begun as a player begins it: the camera turned to her, the hero
  // walked near her with the keys, the camera turned to her again, the cursor moved over her
  // until it shows "Use" and a click there (the hero walks the rest of the way). Fails the
  // test when a step does not succeed or no talk begins.
  void BeginTalkWith(CNpc* npc);

  // The game menu (Escape), then one of its buttons, which opens the screen (Load, "Load").
  // Fails the test when a screen does not open or the button is missing.
  void OpenFromGameMenu(const std::string& button, const std::string& screen);
  // The same, then a button of the screen that opens (Save, "Slot 1").
  void ChooseInGameMenu(const std::string& button, const std::string& screen, const std::string& choice);
  // The game left by the game menu's "Exit to menu", then the main menu's Load screen opened.
  // Fails the test when a screen does not come.
  void OpenLoadOnTheMainMenu();

 private:
  CEngineHarness& m_Game;
  int m_nWidth = 0;
  int m_nHeight = 0;
};
