#pragma once
// A troop's banner on the battle field: an animated flag model that walks beside one
// creature of the troop (its bearer), waves while the troop lives, glows while the troop is
// the one acting, falls to the ground when the troop is wiped out, and forwards its
// bearer's blow and hit moments to the troop's events (the spells on the troop listen
// there).
//
// The flag model comes from the Lua table Standard: Standard[name].TacticalFileName names
// a skinned model of at least MIN_FRAME_COUNT frames: it waves over frames 0 .. 60 and
// falls over frames 61 .. 108. The banner drives the model's frame itself, one frame per
// fixed step.
//
// Banners are made only for troops that have live creatures (CanCarry): the bearer is one
// of them. The glow is a particle system that the battle's update-and-render list owns
// (GetBattleList, tactic/TacticHooks.h); outside a battle the banner keeps it.
#include <string>

#include "core/NullInfo.h"
#include "core/RefPtr.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"
#include "render/ShadowObject.h"

class CBaseMeshObject3D;
class CEffect;
class CLoopAnimation;
class CTacticCreature;
class CTacticTroop;
class CUnitShadow;
class evCreatureInfo;

namespace NParticleSystem {
class CParticleSystem;
}

class CStandard : public CRenderObject3D, public CShadowObject {
 public:
  // The phases of the flag.
  static constexpr int PHASE_WAVING = 0;
  static constexpr int PHASE_FALLEN = 4;
  // The waving loop runs frames 1 .. 60: reaching this frame goes back to frame 1 (or
  // starts the fall when the troop has no live creature).
  static constexpr int WAVE_END_FRAME = 61;
  // The fall ends on this frame and stays there.
  static constexpr int FALL_LAST_FRAME = 108;
  // A flag model needs the frames up to FALL_LAST_FRAME + 1.
  static constexpr int MIN_FRAME_COUNT = 110;
  // The tilt onto the terrain is spread over the last frames of the fall: every step whose
  // frame + this window reaches FALL_LAST_FRAME (frames 63 .. 108).
  static constexpr int TILT_WINDOW = 45;
  // A new flag starts at a random frame below this.
  static constexpr int RANDOM_START_FRAMES = 40;
  // The flag stands behind its bearer, this many degrees off the line straight behind.
  static constexpr float SIDE_ANGLE = 30.0f;
  // The glow's colours (red, green, blue, alpha) for the enemy's side and the player's.
  static constexpr float ENEMY_GLOW[4] = {0.32f, 0.16f, 0.0f, 1.0f};
  static constexpr float PLAYER_GLOW[4] = {0.17f, 0.39f, 0.39f, 1.0f};
  // The glow's particle definition.
  static constexpr const char* GLOW_FILE = "StandardActive.psp";

  // The forwarding of the bearer's blow to the troop's attack event.
  class ReCallEventAttack {
   public:
    void OnEvent(nEvent::NullInfo& info);
    CTacticTroop* m_pTroop = nullptr;
  };
  // The forwarding of the bearer's hit to the troop's defence event.
  class ReCallEventDefense {
   public:
    void OnEvent(evCreatureInfo& info);
    CTacticTroop* m_pTroop = nullptr;
  };

  // Whether the troop can carry a banner: it exists and has live creatures. The turn
  // engine makes banners only for such troops.
  static bool CanCarry(const CTacticTroop* troop);

  // The banner named by the key of the Lua table Standard, for the troop; currentTroop is
  // the turn engine's slot of the troop that acts (read every step). Throws, naming what is
  // wrong, for a troop without live creatures, a missing Standard entry or
  // TacticalFileName, and a flag model of fewer than MIN_FRAME_COUNT frames.
  CStandard(const std::string& name, CTacticTroop* troop, CTacticTroop** currentTroop);
  // The same over a flag model given (owned from the call on, also when it throws) in
  // place of the one the Standard table names.
  CStandard(CBaseMeshObject3D* flagMesh, CTacticTroop* troop, CTacticTroop** currentTroop);
  // Deletes its shadow and releases the flag animation; an owned glow is deleted.
  ~CStandard() noexcept(false) override;
  CStandard(const CStandard&) = delete;
  CStandard& operator=(const CStandard&) = delete;

  // The flag at the banner's place, drawn when its box is in the view.
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  // One step: the frame, the fall, the glow, the bearer, the place, the visibility.
  void FixedUpdate() override;
  // The flag's own copy of the effect "Standard" (null over a given model without one).
  CEffect* GetEffect() override;
  bool IsPickable() override { return true; }
  bool HitTest(int /*x*/, int /*y*/) override { return false; }
  // The shadow, when the flag was in view at the last step.
  void RenderShadow() override;

  // The troop is going away before the banner (the turn engine ends first): the banner no
  // longer reads it, nor the engine's current-troop slot, nor its (already deleted) bearer.
  void ForgetTroop();
  // Follows another creature (a wiped-out troop got one back): the forwards move to it, the
  // flag waves again from a random frame, standing upright. Null changes nothing.
  void SetBearer(CTacticCreature* creature);
  // Whether the ray hits the cloth's box carried by the flag's world matrix.
  bool PickFlag(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  // The flag model's exact ray tests at its current frame; false while not in view.
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  // The troop's attack and defence events, raised as the bearer's would.
  void RaiseAttackEvent();
  void RaiseDefenseEvent();

  CTacticTroop* GetTroop() const { return m_pTroop; }
  CTacticCreature* GetBearer() const { return m_pBearer; }
  int GetPhase() const { return m_nPhase; }
  int GetFrame() const;
  float GetOffset() const { return m_fOffset; }
  bool IsFlagVisible() const { return m_bFlagVisible; }
  bool IsFollowing() const { return m_bFollowing; }
  bool IsGlowing() const { return m_bGlowing; }
  NParticleSystem::CParticleSystem* GetGlow() const { return m_pGlow; }
  CLoopAnimation* GetFlagAnimation() const { return m_pFlag.Get(); }
  CBaseMeshObject3D* GetFlagMesh() const { return m_pFlagMesh; }
  CUnitShadow* GetShadow() const { return m_pShadow; }
  float GetPitchStep() const { return m_fPitchStep; }
  float GetRollStep() const { return m_fRollStep; }
  int GetTiltWindow() const { return m_nTiltWindow; }
  const D3DXVECTOR3* GetPickBox() const { return m_PickBox; }
  // The height of the flag model's box (corner 4 y minus corner 0 y); 0 without a box.
  float GetModelHeight() const;
  // The local box of the cloth that PickFlag tests.
  static const D3DXVECTOR3 PICK_MIN;
  static const D3DXVECTOR3 PICK_MAX;

 private:
  void Build(CBaseMeshObject3D* flagMesh);
  void AttachBearer(CTacticCreature* creature);
  void DetachBearer();
  // The live creature of the troop with live health other than 0, last first; null.
  CTacticCreature* LastStanding() const;
  // The flag animation at the banner's place: its position, rotation, twice its scale.
  void ComposeFlag();
  void StartFall();
  void UpdateGlow();
  void UpdateBearer();
  void Follow();

  CTacticTroop* m_pTroop = nullptr;
  CTacticTroop** m_ppCurrentTroop = nullptr;
  CTacticCreature* m_pBearer = nullptr;
  int m_nPhase = PHASE_WAVING;
  float m_fOffset = 0.0f;
  bool m_bFlagVisible = false;
  bool m_bFollowing = true;
  bool m_bGlowing = false;
  NParticleSystem::CParticleSystem* m_pGlow = nullptr;
  bool m_bOwnsGlow = false;
  CRefPtr<CLoopAnimation> m_pFlag;
  CUnitShadow* m_pShadow = nullptr;
  ReCallEventAttack m_AttackForward;
  ReCallEventDefense m_DefenseForward;
  CEffect* m_pFlagEffect = nullptr;
  int m_nTiltWindow = 0;
  float m_fPitchStep = 0.0f;
  float m_fRollStep = 0.0f;
  CBaseMeshObject3D* m_pFlagMesh = nullptr;
  D3DXVECTOR3 m_PickBox[8] = {};
};
