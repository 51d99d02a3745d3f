#pragma once
// One figure of the hero's army on the world map: a creature of a troop that follows the
// hero in a loose formation (its slot is the hero's position plus its formation offset
// turned by the hero's yaw), idling, walking to its slot, or catching up along the hero's
// way when the hero walks past it. The first figure of a troop carries the troop's standard.
//
// Its clips come from the Lua table Unit[name].Animation: WaitWorld (idle) and MoveWorld
// (walk), each a weighted list played through a StackAnim; a creature without them stands.
#include <memory>
#include <string>

#include "core/RefPtr.h"
#include "render/RenderObject3D.h"
#include "render/ShadowObject.h"

namespace NCollisionDetection {
class CollideObject;
class CollisionManager;
}  // namespace NCollisionDetection

class CEffect;
class CHero;
class CLoopAnimation;
class CSimpleAnimation;
class CUnitShadow;
class StackAnim;

class CWorldHeroCreature : public CRenderObject3D, public CShadowObject {
 public:
  enum E_FOLLOW_STATE { FOLLOW_IDLE = 0, FOLLOW_WALK = 1, FOLLOW_CATCH_UP = 2 };

  // Squared distances: the slot reached, a figure left far behind by a fast one's step,
  // the hero near enough to be passed, and a slot too far to wait for.
  static constexpr float SLOT_REACHED_SQ = 1.0f;
  static constexpr float FAST_BEHIND_SQ = 400.0f;
  static constexpr float PASS_NEAR_SQ = 25.0f;
  static constexpr float SLOT_FAR_SQ = 30747024.0f;
  // The distance to the hero's back line within which a passed figure catches up.
  static constexpr float PASS_LINE_DISTANCE = 3.0f;
  // The turn of an idle figure towards the hero, in fixed steps.
  static constexpr unsigned TURN_STEPS = 10;

  // The figure of the creature (its key in the Lua table Unit) next to the current hero.
  explicit CWorldHeroCreature(const std::string& name);
  ~CWorldHeroCreature() noexcept(false) override;

  // The standard: the model with the shared effect "standard", looping over all its frames
  // from a random one.
  void SetStandard(const std::string& modelName);
  void RemoveStandard();
  bool HasStandard() const { return static_cast<bool>(m_pStandard); }
  CLoopAnimation* GetStandard() const { return m_pStandard.Get(); }

  // Stores the offset; the figure stands on the ground at base + the offset turned by yaw
  // (degrees).
  void PlaceInFormation(const D3DXVECTOR3& offset, const D3DXVECTOR3& base, float yaw);
  // Fades in over the number of fixed steps.
  void StartFadeIn(int frames);

  void Update(float elapsedMs) override;
  void Render() override;
  void FixedUpdate() override;
  float GetRadius() override;
  float GetHeight() override;
  CEffect* GetEffect() override;
  void ComposeWorld() override;
  void RenderShadow() override;

  const std::string& GetCreatureName() const { return m_sCreature; }
  int GetFollowState() const { return m_nState; }
  const D3DXVECTOR3& GetFormationOffset() const { return m_vOffset; }
  const D3DXVECTOR3& GetSlot() const { return m_vSlot; }
  // Fast: its first walk clip covers more than twice the hero's first walk clip over a
  // whole clip (root travel along z, first to last frame). Set at construction.
  bool IsFast() const { return m_bFast; }
  // The rule of the fast flag; a figure without a walk clip is not fast, a hero without
  // one makes any travelling figure fast.
  static bool WalksFast(CSimpleAnimation* walk, CSimpleAnimation* heroWalk);
  // Its collide object (not static, type 0, radius half the box's bottom diagonal), made
  // while the collision grid is ready; null otherwise.
  NCollisionDetection::CollideObject* GetCollideObject() const { return m_pCollide; }

 private:
  // The hero's walk clips or idle clips become the current set, from a random frame.
  void PlaySet(StackAnim* set);
  // Whether the point lies ahead of the hero's sideways line (the side the hero faces).
  bool IsAheadOfHero(const D3DXVECTOR3& p) const;
  bool IsHeroWalking() const;
  float DistanceSqXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) const;
  // Moves on the ground by the current clip's root shift for the yaw it turns to; a fast
  // figure far from the hero adds the hero's own step.
  void StepOnGround();
  void UpdateFade();

  std::string m_sCreature;
  CHero* m_pHero = nullptr;
  CSimpleAnimation* m_pClip = nullptr;
  std::unique_ptr<StackAnim> m_pIdle;
  std::unique_ptr<StackAnim> m_pWalk;
  StackAnim* m_pCurrentSet = nullptr;
  int m_nState = FOLLOW_IDLE;
  D3DXVECTOR3 m_vOffset{0, 0, 0};
  D3DXVECTOR3 m_vSlot{0, 0, 0};
  float m_fWalkStartSq = 0.0f;
  bool m_bFast = false;
  D3DXVECTOR3 m_vBox[8]{};
  bool m_bVisible = false;
  CRefPtr<CLoopAnimation> m_pStandard;
  D3DXMATRIX m_mStandard;
  std::unique_ptr<CUnitShadow> m_pShadow;
  NCollisionDetection::CollideObject* m_pCollide = nullptr;
  NCollisionDetection::CollisionManager* m_pCollisionManager = nullptr;
  bool m_bFading = false;
  int m_nFadeFrames = 0;
  float m_fFadeStep = 0.0f;

  static inline CEffect* s_pStandardEffect = nullptr;
  static inline int s_nLiveCount = 0;
};
