#pragma once
// The engine's answers to what rendering asks of the layers above it (render/RenderHost.h):
// the terrain's face finder, the world level's hero and battle, the battle's moving troop.
// CEngineHosts owns the one instance and installs it.
#include "render/RenderHost.h"

class CEngineRenderHost final : public IRenderHost {
 public:
  // The face finder's instance locates the eye (CFindFace::LocateEye).
  void LocateFace(const D3DXVECTOR3& eye) override;
  // The world level's hero (CHero), else none.
  bool GetHeroRotation(D3DXVECTOR3& out) const override;
  // The battle's moving troop (tactic's GetMovingTroopCellPosition).
  D3DXVECTOR3 GetMovingTroopCell() const override;
  // The running world level's battle state.
  bool IsInBattle() const override;
};
