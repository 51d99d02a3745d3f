#pragma once
// What the screens need from the engine above them: the hero choice draws every frame on its
// own clear colour, and the spell book asks whether it was opened from the world level (only
// one spell may be taken there). The engine implements it (engine/EngineScreensHost.h) and
// installs it at start-up in CHostSlot<IScreensHost>; tests install a stand-in
// (tests/support/FakeScreensHost.h).
#include "platform/D3D9Types.h"

class CScene;

class IScreensHost {
 public:
  static constexpr const char* HOST_NAME = "screens host (IScreensHost)";

  virtual ~IScreensHost() = default;
  // Makes the colour the engine's clear colour for every frame.
  virtual void SetClearColor(D3DCOLOR colour) = 0;
  // Whether the scene a screen was opened over is the world level, directly or under the
  // screens it stands on; false for null.
  virtual bool IsWorldLevel(CScene* scene) = 0;
};
