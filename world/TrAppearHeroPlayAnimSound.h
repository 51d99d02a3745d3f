#pragma once
// Lets the unit sound manager play the sounds of an animation that is not a unit of its
// own (the hero's appearance): it stands where the hero stands and answers the animation
// queries the sound manager times the sounds by from the animation it follows.
#include <string>

#include "render/RenderObject3D.h"

class CSimpleAnimation;

class TrAppearHeroPlayAnimSound : public CRenderObject3D {
 public:
  // Placed at the hero's position with the hero's rotation (CHero::Instance); `object` is
  // kept for the owner and not used.
  TrAppearHeroPlayAnimSound(CSimpleAnimation* animation, CRenderObject3D* object);
  // Leaves the unit sound manager.
  ~TrAppearHeroPlayAnimSound() noexcept(false) override;

  // Nothing to draw.
  void Render() override {}
  // The base update, then the progress is kept for GetLastAnimProgress.
  void Update(float elapsedMs) override;
  // The animation's current frame over its track's frame count.
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastProgress; }
  // The animation's frame time times its track's frame count.
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;

  CSimpleAnimation* GetAnimation() const { return m_pAnimation; }
  CRenderObject3D* GetObject() const { return m_pObject; }

 private:
  CSimpleAnimation* m_pAnimation;
  float m_fLastProgress = 0.0f;
  CRenderObject3D* m_pObject;
};
