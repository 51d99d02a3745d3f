#pragma once
// The engine's answers to the screens (screens/ScreensHost.h): the hero choice's clear colour
// becomes the engine's, and a screen stands on the world level when the first scene under the
// screens it was opened over is the engine's world level. Installed by CEngineHosts.
#include "screens/ScreensHost.h"

class CEngineScreensHost final : public IScreensHost {
 public:
  // Without an engine the colour is not kept.
  void SetClearColor(D3DCOLOR colour) override;
  bool IsWorldLevel(CScene* scene) override;
};
