#pragma once
// Plays the steps of a scripted scene: steps[k] = {InitTime = "m:s:f", Do = function}. Each
// step's Do runs once the time since the start reaches its InitTime; steps run in array
// order, several in one update when their times have passed, and a time earlier than the
// previous step's runs at once. While a scene plays, the hero's camera-follow flag is
// toggled; the last step toggles it back. A render object that draws nothing.
#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "render/RenderObject.h"

namespace lua {
class CLOLuaFunction;
class CLOTable;
}  // namespace lua

class ActionScript : public CRenderObject, public CSingleton<ActionScript> {
 public:
  ActionScript();
  ~ActionScript() noexcept(false) override;

  void Render() override {}
  // Runs the steps whose time has come; each Do leaves the Lua stack as it found it.
  void Update(float elapsedMs) override;

  // Starts the steps from the first, replacing a scene that plays. Toggles the hero's
  // camera-follow flag (a hero must exist) and puts the camera at distance 10.
  // A step without InitTime (a string) or Do (a function) throws when it is reached.
  void Start(lua::CLOTable* steps);
  // The next step's time and function; past the last, no function.
  void NextStep();

  bool IsActive() const { return m_bActive; }

  float m_fStepTime = 0.0f;                     // ms from the start
  CRefPtr<lua::CLOLuaFunction> m_pFunction;     // the current step's Do, null after the last
  unsigned m_nStep = 0;                         // 1-based
  float m_fElapsed = 0.0f;                      // ms since the start
  CRefPtr<lua::CLOTable> m_pSteps;
  bool m_bActive = false;

 private:
  static void ToggleHeroCameraFollow();
  // Inactive; the hero's flag toggled back.
  void Finish();
};
