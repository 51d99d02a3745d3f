#pragma once
// Runs the real engine in this process on the demo content, as the game's main function
// does: a game folder of its own (the build's Resource0.pak, optionally a Resource1.pak of
// extra files that replace or add to the content, a graphic.cfg with a small window), the
// platform, the window, the console, the settings, then CEngine::Init with a command line.
// Frames run as the message loop runs them: the queue is drained first, then one Frame.
// Each update advances the game by one fixed step (1000/30 ms) whatever time it took, so a
// test's game time follows the turns it runs, not the machine's load.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/D3DX9Math.h"
#include "tests/support/TempDir.h"

class CEngine;
namespace nGUI {
class Text;
}  // namespace nGUI

struct ST_ENGINE_RUN {
  int width = 480;  // sides of at least 320, as graphic.cfg allows
  int height = 360;
  bool fullScreen = false;  // what graphic.cfg asks for
  std::string commandLine = "-nologo";
  // Files of Resource1.pak, by stored name ("input.dat", "testscenes.lua", ...).
  std::map<std::string, std::string> extraFiles;
  // The tests of the environment and the screens run on the first test scene: "-nologo" and
  // a new game start it in place of the world level. The world level's own tests clear it.
  bool standInWorld = true;
};

// A run on the shipped content (the world level itself, no stand-in scene) with that command
// line.
ST_ENGINE_RUN ContentRun(const std::string& commandLine);

// A run straight onto the world map ("-nologo", the world level itself) whose hero stands at
// once: the warrior's appearance at the start of a new game has a test of its own.
ST_ENGINE_RUN WorldRunHeroStanding();

class CEngineHarness {
 public:
  explicit CEngineHarness(ST_ENGINE_RUN run = {});
  // Deletes the engine and everything the start made, in the main function's order.
  ~CEngineHarness();
  CEngineHarness(const CEngineHarness&) = delete;
  CEngineHarness& operator=(const CEngineHarness&) = delete;

  // Starts the engine; a CGameException of the start-up comes through.
  void Start();
  // Runs up to `count` turns of the loop; false when the loop ended (a frame returned false
  // or the quit message came) before.
  bool RunFrames(int count);
  // Runs turns until the predicate holds (checked before each turn); false when it did not
  // within `limit` turns or the loop ended.
  bool RunUntil(const std::function<bool()>& done, int limit);

  // While one lives, the turns of the loop that would draw a picture draw none: the game
  // updates turn by turn as it would, only nothing is drawn or shown. For waits whose
  // pictures nobody looks at (the enemy's turns, a walk, a camera flight), which under the
  // sanitizers spend most of their time drawing. When the last one ends, the picture of the
  // game as it stands is drawn if its turn was passed over, so that the back buffer shows the
  // game as it is, as after any run of turns.
  class CUndrawnTurns {
   public:
    explicit CUndrawnTurns(CEngineHarness& game) : m_Game(game), m_bWas(game.m_bUndrawn) { game.m_bUndrawn = true; }
    ~CUndrawnTurns() {
      m_Game.m_bUndrawn = m_bWas;
      if (!m_bWas) m_Game.DrawPassedOverPicture();
    }
    CUndrawnTurns(const CUndrawnTurns&) = delete;
    CUndrawnTurns& operator=(const CUndrawnTurns&) = delete;

   private:
    CEngineHarness& m_Game;
    bool m_bWas;
  };

  // RunUntil with the pictures of its turns passed over (see CUndrawnTurns).
  bool RunUndrawnUntil(const std::function<bool()>& done, int limit) {
    const CUndrawnTurns undrawn(*this);
    return RunUntil(done, limit);
  }

  // One update and the picture it leads to: runs to the next update state (within four
  // turns), then two turns. The back buffer then holds a picture drawn with the camera as
  // it stands now.
  bool Step();
  // Draws the game as it stands once more, outside the turns: nothing updates, so that two
  // pictures drawn so differ only by what was changed between them. False when the frame
  // failed or the engine is neither updating nor drawing.
  bool DrawAgain();
  // Runs turns until no cross-fade of a scene change (the loading picture fading into the
  // level) covers the current level; false when one still does after `limit` turns.
  bool RunUntilFadeEnds(int limit = 240);
  // The same wait with the fade's pictures passed over (see CUndrawnTurns), for tests that
  // look at the level only once the fade is gone: the picture of the level as it then
  // stands is drawn at the end.
  bool RunUndrawnUntilFadeEnds(int limit = 240) {
    const CUndrawnTurns undrawn(*this);
    return RunUntilFadeEnds(limit);
  }
  // Moves the system pointer to (x, y) in the window (the size of the back buffer), with the
  // motion the mouse gives with it, and runs a step; false when the step failed or the game
  // cursor did not end there.
  bool MoveCursorTo(int x, int y);

  // Moves the cursor to (x, y), presses the left button for two turns and releases it for two;
  // false when the cursor did not get there or the loop ended.
  bool ClickAt(int x, int y);
  // Moves the cursor onto the middle of the text of that caption as the current Lua screen
  // draws it and clicks there; false when there is no such text, it does not answer the
  // cursor there, or the loop ended.
  bool ClickLink(const std::string& caption);
  // Clicks the middle of the caption of a button as the current Lua screen draws it; false
  // when there is no such caption or the loop ended (whether the button answered is what the
  // caller checks).
  bool ClickButton(const std::string& caption);

  // The captions of the texts the current Lua screen draws, in its order.
  std::vector<std::string> ScreenTexts() const;

  // The back buffer as ARGB, rows top first.
  std::vector<std::uint32_t> BackBuffer(int* width = nullptr, int* height = nullptr) const;
  // Runs a Lua chunk and returns its first result as a number (nil gives 0).
  double LuaNumber(const std::string& expression) const;
  std::string LuaString(const std::string& expression) const;
  void LuaRun(const std::string& chunk) const;
  lua_State* Lua() const;

  CEngine* Engine() const;
  // Whether the engine runs the world level now, or the GUI screen of that name.
  bool WorldLevelIsCurrent() const;
  bool ScreenIsCurrent(const std::string& name) const;
  // Presses the key for two turns and releases it for two; false when the loop ended.
  bool PressKey(const char* name);
  // A quick tap: the key goes down and up before the next turn reads the input (both reach
  // the game in one update), then two turns run; false when the loop ended.
  bool TapKey(const char* name);
  std::string GameDir() const { return m_Dir.Dir(); }
  std::string ScreenshotDir() const { return m_Dir.Dir() + "ScreenShots/"; }
  // With CORVANEX_SCREENSHOT_DIR set, the game's screenshot of the screen as it stands is
  // kept there as name + ".jpg"; without it, nothing is done.
  void KeepScreenshot(const std::string& name);
  bool Ended() const { return m_bEnded; }

  // The build's own archive of content/.
  static std::string ContentArchive();

 private:
  void Stop();
  // Draws the game as it stands when undrawn turns passed a picture over since the last drawn.
  void DrawPassedOverPicture();
  // The text of that caption on the current Lua screen and the middle of it in pixels; null
  // when there is none.
  nGUI::Text* FindCaption(const std::string& caption, D3DXVECTOR2* middle) const;

  TempDir m_Dir;
  ST_ENGINE_RUN m_Run;
  bool m_bPlatform = false;
  bool m_bEnded = false;
  bool m_bUndrawn = false;  // see CUndrawnTurns
  bool m_bPictureOwed = false;  // a picture was passed over since the last one drawn
};
