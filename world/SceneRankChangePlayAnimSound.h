#pragma once
// A 3D object standing where the hero stands that reports the rank-change animation's
// progress, so that the unit sounds can be timed to it.
#include <string>

#include "render/RenderObject3D.h"

class CSimpleAnimation;

class SceneRankChangePlayAnimSound : public CRenderObject3D {
 public:
  explicit SceneRankChangePlayAnimSound(CSimpleAnimation* animation);
  // Leaves the unit sounds, which may be timing the animation.
  ~SceneRankChangePlayAnimSound() noexcept(false) override;

  void Render() override {}
  // The animation's current frame over its mesh's frame count.
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastProgress; }
  // The fixed step times the mesh's frame count, in milliseconds.
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;

  CSimpleAnimation* m_pAnimation;
  float m_fLastProgress = 0.0f;
};
