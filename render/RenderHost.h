#pragma once
// What rendering (the camera, its moves, the shadows) needs to know of the layers above it:
// where the continent's face finder should look for the camera's eye, how the hero is
// turned, where the troop being moved in battle goes, whether a battle is under way. The
// engine implements it (engine/EngineRenderHost.h) and installs it at start-up in
// CHostSlot<IRenderHost>; tests install a stand-in (tests/support/FakeRenderHost.h).
#include "platform/D3DX9Math.h"

class IRenderHost {
 public:
  static constexpr const char* HOST_NAME = "render host (IRenderHost)";

  virtual ~IRenderHost() = default;
  // The camera's eye moved: the continent's face finder locates the face under it, so that
  // the ground's queries start there. Nothing while there is no face finder.
  virtual void LocateFace(const D3DXVECTOR3& eye) = 0;
  // The hero's rotation in degrees; false when there is no hero.
  virtual bool GetHeroRotation(D3DXVECTOR3& out) const = 0;
  // Where the troop being moved in battle goes (the mean position of its cells), or the
  // battle field's centre when no troop moves.
  virtual D3DXVECTOR3 GetMovingTroopCell() const = 0;
  // Whether the world level is in a battle; false with no world level.
  virtual bool IsInBattle() const = 0;
};
