#pragma once
// The loading screen of the world level: a progress bar in the colours of the hero's class,
// drawn and presented at once each time the initialisation advances, before the scene exists.
// Its own quad is never drawn: only the line's background and bar.
#include <memory>

#include "render/MeshObject2DRes.h"
#include "world/WorldLoadLine.h"

class LoadWorldLevel : public CMeshObject2DRes {
 public:
  // Builds the line for the class and draws the screen once.
  explicit LoadWorldLevel(int heroType);
  ~LoadWorldLevel() noexcept(false) override;

  // Progress += n, then the screen is drawn and presented.
  void Advance(int n);
  int GetProgress() const { return m_nProgress; }

  // The screen drawn and presented.
  void Render() override;
  // The screen drawn into the back buffer, not presented.
  virtual void Draw();

  WorldLoadLine* GetLine() const { return m_pLine.get(); }

  // Nothing watches the loading screen in the game.
  static void NoWatcher(const LoadWorldLevel& /*screen*/) {}
  // Test seam: called each time the screen is in the back buffer, before it is presented,
  // the only view of the loading from outside, since the level loads within one engine
  // frame. Production code never sets it.
  static inline void (*s_testSeamDrawn)(const LoadWorldLevel& screen) = &NoWatcher;

 protected:
  int m_nProgress = 0;
  std::unique_ptr<WorldLoadLine> m_pLine;
};
