#pragma once
// The loading screen of the world level: a progress bar in the colours of the hero's class,
// drawn and presented at once each time the initialisation advances, before the scene exists.
// (Being built: the loading screen fills this class in.)
#include "render/MeshObject2DRes.h"

class LoadWorldLevel : public CMeshObject2DRes {
 public:
  explicit LoadWorldLevel(int heroType);
  ~LoadWorldLevel() noexcept(false) override;

  // Progress += n, then the screen is drawn and presented.
  void Advance(int n);
  int GetProgress() const { return m_nProgress; }

 protected:
  int m_nProgress = 0;
};
