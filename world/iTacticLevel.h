#pragma once
// What the world level needs of the battle, which sits in a layer above it. The battle's
// level implements this interface; the world's host (world/WorldHost.h) hands out its single
// instance, and when the host answers none the world level offers no battle.
#include <list>

#include "platform/D3DX9Math.h"

class CScene;
class CUpdateObject;

class iTacticLevel {
 public:
  virtual ~iTacticLevel() noexcept(false) = default;
  // Builds the battle over the world's objects (it finds the continent among them).
  virtual void Init(const std::list<CUpdateObject*>& worldObjects) = 0;
  // Shows or hides the battle field's selection grid.
  virtual void ShowGlowViewAll(bool show) = 0;
  // Takes the battle's objects down after its end.
  virtual void ClearBattle() = 0;
  // True when the last battle was won.
  virtual bool IsVictory() const = 0;
  // The scene the engine switches to for the battle.
  virtual CScene* GetScene() = 0;
  // The battle centre on the ground plane (y 0).
  virtual D3DXVECTOR3 GetHeroPos() const { return D3DXVECTOR3(0.0f, 0.0f, 0.0f); }
  // True while a battle is set up (between Init and ClearBattle).
  virtual bool IsBattleSet() const { return false; }
  // The battle circle's radius (0 outside a battle).
  virtual float GetBattleRadius() const { return 0.0f; }
  // The battle's move markers, made when the world level starts and deleted when it goes;
  // they live in the battle's layer, so the world level asks for them through here.
  virtual void MakeMarkers() {}
  virtual void DeleteMarkers() {}
};
