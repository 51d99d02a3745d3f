#pragma once
// The short sub-scene shown over the world map when the hero reaches a new rank: the hero
// is hidden and, in its place, the rank-change animation of its current skin plays at
// double size with glowing particle bursts; when the animation ends the hero reappears, the
// parent scene releases the sub-scene and the script function FuncLevel runs.
//
// Lua data, for the hero's name H and its current skin S = Hero[H].CurSkin:
//   Hero[H].Skins[S].Animation.RankChange  {mesh name, first, ..., ..., last}
//   Hero[H].Skins[S].RankChangeGlow        {{delay in steps, height, ..., "file.psp"}, ...}
#include "core/Scene.h"

class CCollector;
class CSimpleAnimation;
class CUnitShadow;
class SceneRankChangePlayAnimSound;

class SceneRankChange : public CScene {
 public:
  // The animation, its sound proxy and the particle bursts go into the collector as owned
  // objects; the collector must hold nothing else the caller wants to keep.
  SceneRankChange(CScene* parentScene, CCollector* objects);
  ~SceneRankChange() noexcept(false) override;

  void Update(float elapsedMs) override;
  // Key presses during the animation do not reach the world.
  void OnFrame() override;

  SceneRankChangePlayAnimSound* GetPlayAnimSound() const { return m_pAnimSound; }
  CUnitShadow* GetShadow() const { return m_pShadow; }

  CSimpleAnimation* m_pAnimation = nullptr;  // null once it has finished
  SceneRankChangePlayAnimSound* m_pAnimSound = nullptr;  // owned
  CUnitShadow* m_pShadow = nullptr;  // in the collector, which owns it
  CCollector* m_pObjects = nullptr;
};
