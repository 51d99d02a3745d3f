#pragma once
// An animated decoration: a skinned figure playing a weighted random sequence of clips
// (StackAnim), drawn only within 500 units of the camera, drawn again in the water's
// reflection, casting a unit shadow, and heard through the unit sounds (its clips carry
// the animation names the sounds are keyed by).
//
// This is the form that screens build directly from a clip list (the hero choice's
// figures); the towns' form, with its Lua entry, collision and editor box, comes with the
// towns.
#include <memory>
#include <string>

#include "core/RefPtr.h"
#include "render/ReflRenderObject.h"
#include "render/ScriptableRenderObject3D.h"
#include "render/ShadowObject.h"
#include "script/Table.h"

class CEffect;
class CSimpleAnimation;
class CUnitShadow;
class StackAnim;

class TownAnims : public ScriptableRenderObject3D, public CReflRenderObject, public CShadowObject {
 public:
  // Squared distance from the camera within which the decoration is drawn (500 units).
  static constexpr float DRAW_DISTANCE_SQ = 250000.0f;
  // The level of detail of the reflection pass.
  static constexpr int REFLECTION_LOD = 100;

  // The screen form: no name, the effect set (not owned), one clip per element of the list,
  // a first clip started at a random frame, a unit shadow over the current clip drawn with
  // the effect shadowPassEffect (on the ground when shadowOnGround), scale (2, 2, 2), and a
  // place among the unit sounds. An empty list makes a decoration that draws nothing.
  TownAnims(const nScript::Table& clips, CEffect* effect, bool shadowOnGround, const std::string& shadowPassEffect);
  // Leaves the unit sounds; the unit shadow and the clips go.
  ~TownAnims() noexcept(false) override;

  // The turn step, the last progress, the clip sequence, then the current clip's own step.
  void FixedUpdate() override;
  // The own update, then the unit shadow's.
  void Update(float elapsedMs) override;
  // Within the draw distance: the world transform and the current clip at level 0.
  void Render() override;
  // Within the draw distance: the world transform and the current clip at the reflection's level.
  void RenderReflection() override;
  // The unit shadow, when there is one.
  void RenderShadow() override;
  // The unit shadow follows the device (its drawing target goes and comes back).
  void OnLostDevice() override;
  void OnResetDevice() override;

  // The current clip's frame over its mesh's frame count, and the value of the last step.
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastProgress; }
  // The clip's step times its mesh's frame count, in milliseconds.
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;

  // The clip on show (null without clips).
  CSimpleAnimation* GetCurrent() const { return m_pCurrent; }
  CUnitShadow* GetUnitShadow() const { return m_pShadow.Get(); }

 protected:
  // Whether the camera stands within the draw distance.
  bool IsNearCamera() const;

  CSimpleAnimation* m_pCurrent = nullptr;
  std::unique_ptr<StackAnim> m_pClips;
  CRefPtr<CUnitShadow> m_pShadow;
  float m_fLastProgress = 0.0f;
};
