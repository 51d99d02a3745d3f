#pragma once
// One creature of a troop on the battle field: an animated model playing the clip sets of
// its Lua unit entry, standing on a hex cell, with its health and the damage decided but
// not yet applied, its health bar, its own shadow, its arrow when it shoots, and a script
// object (the Lua class "TacticCreature") through which the battle scripts read and
// change it.
//
// The turn engine and the movement planner only start actions (walk, strike, shoot, cast,
// defend, die, teleport, rise, celebrate); the creature's fixed update plays them as a
// small state machine timed by the clips' frames: blows land and damage shows at a clip's
// key frame, delays are counted in fixed steps.
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/EventInfo.h"
#include "core/NullInfo.h"
#include "core/RefPtr.h"
#include "mesh/StackAnim.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"
#include "render/ShadowObject.h"
#include "script/LuaClass.h"
#include "script/Table.h"
#include "script/iScriptable.h"
#include "tactic/BloodEntry.h"
#include "tactic/CreatureInfo.h"

class Arrow;
class CGexField;
class CHealthBar3D;
class CSimpleAnimation;
class CTacticTroop;
class CTrajectoryMove;
class CUnitShadow;
class CWidthFind;
class CCollector;
class CTacticCreature;

// What the creature is doing (its fixed update plays it). 10 is not used.
enum E_CREATURE_STATE : int {
  CS_IDLE = 0,            // waiting: the wait set plays
  CS_WALK = 1,            // walking along its trajectory
  CS_WALK_DELAY = 2,      // counting steps before walking
  CS_ATTACK_DELAY = 3,    // counting steps before a blow
  CS_ATTACK = 4,          // striking or casting
  CS_DEFENSE_DELAY = 5,   // counting steps before the defence or death clip
  CS_DEFENSE = 6,         // defending or dying
  CS_SHOT_DELAY = 7,      // counting steps before a shot
  CS_SHOT = 8,            // shooting, the arrow not yet released
  CS_DEAD = 9,            // dead: holds the last frame
  CS_VICTORY = 11,        // playing the victory clip
  CS_ARROW_FLIGHT = 12,   // arrow released, waiting for it to land
  CS_RESURRECT = 13,      // rising again
  CS_TELEPORT = 14,       // teleporting
};

class CTacticCreature : public CRenderObject3D, public CShadowObject, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CTacticCreature>* LuaMethods();

  // The animation sets, for SetAnimSet.
  enum E_ANIM_SET : int {
    AS_WAIT = 0,
    AS_MOVE,
    AS_VICTORY,
    AS_ATTACK,
    AS_SHOT,
    AS_DEFENSE,
    AS_DEATH,
    AS_CAST,
  };

  // The fixed step while walking and otherwise, in ms.
  static constexpr float WALK_STEP_MS = 16.666666f;
  static constexpr float STEP_MS = 33.333332f;
  // Steps of a turn toward a target, and of a caster's turn.
  static constexpr unsigned TURN_STEPS = 10;
  static constexpr unsigned CAST_TURN_STEPS = 5;
  // StartDefense's x that keeps the current facing.
  static constexpr float KEEP_FACING = -100000.0f;
  // Root motion of a clip is scaled by this on the ground.
  static constexpr float ROOT_MOTION_FACTOR = 0.7f;
  // Timer start of a resurrection and a teleport over their delay; the rising effect
  // plays when the timer passes RISE_TIMER.
  static constexpr int RESURRECT_TIMER = 15;
  static constexpr int TELEPORT_TIMER = 16;
  static constexpr int RISE_TIMER = 16;

  // The battle's creature: unit name (the key of the Lua table Unit), its battle params,
  // its index in its troop and its troop. Reads the animation sets, materials, blood and
  // shot settings; joins the unit sounds; makes its shadow, health bar and, for a ranged
  // troop, its arrow.
  CTacticCreature(const std::string& unitName, nScript::Table& battleParams, int index, CTacticTroop* troop);
  // TacticCreature:new from a script: an empty creature (no sets, no troop, no cell) whose
  // methods refuse to act.
  CTacticCreature();
  explicit CTacticCreature(nScript::TableGet& args);
  ~CTacticCreature() noexcept(false) override;
  CTacticCreature(const CTacticCreature&) = delete;
  CTacticCreature& operator=(const CTacticCreature&) = delete;

  void Push() override { CLuaClass<CTacticCreature>::Push(this); }

  // --- Frame.
  void Update(float elapsedMs) override;
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  void FixedUpdate() override;
  bool IsPickable() override { return m_bInFrustum; }
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastProgress; }
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;
  void ApplyPosition() override;
  void ComposeWorld() override;
  const std::string& GetAttackMaterial() override { return m_sAttackMaterial; }
  const std::string& GetDefenseMaterial() override { return m_sDefenseMaterial; }
  // The creature's shadow is its own CUnitShadow, drawn by Render under the creature.
  void RenderShadow() override {}
  void UpdateShadow() override {}

  // --- Health.
  // h clamped to 0 .. maximum; writes the unit entry's BattleParams.Health; clears the
  // pending damage and the critical flag; 0 hides the health bar.
  void SetHealth(int health);
  // Pending damage = min(damage, health) (negative: healing).
  void SetPendingDamage(int damage, bool critical);
  // Computed wide: a huge healing cannot overflow it.
  int GetLiveHealth() const;
  // The health bar is shown while the live health is above 0.
  void UpdateAliveFlag();
  // Health 0, cell freed, out of its troop's live list; the state stays.
  void Kill();
  bool IsDeadOrDying() const;
  int GetHealth() const { return m_nHealth; }
  int GetMaxHealth() const { return m_nMaxHealth; }
  int GetPendingDamage() const { return m_nPendingDamage; }
  bool IsCritical() const { return m_bCritical; }
  float GetHealthRatio() const { return m_fHealthRatio; }
  int GetDamagePreview() const { return m_nDamagePreview; }
  void SetDamagePreview(int damage) { m_nDamagePreview = damage; }
  bool IsHealthBarShown() const { return m_bHealthBarShown; }
  void SetHealthBarShown(bool shown) { m_bHealthBarShown = shown; }

  // --- Place and geometry.
  // Leaves its old cell (when it holds it) and takes the cell, standing on its centre.
  void SetCell(int cell);
  void FreeCell();
  // The cell when free, else the nearest free one by a breadth-first search over the
  // neighbours; nothing when no cell is free.
  void PlaceNear(int cell);
  int GetCell() const { return m_nCell; }
  int GetTeleportCell() const { return m_nTeleportCell; }
  int GetSide() const;
  // Exactly one of (its side, side) is 1.
  bool IsHostileTo(int side) const;
  float GetBoxHeight() const;
  float GetBoxWidth() const;
  bool PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  const D3DXVECTOR3* GetWorldBox() const { return m_WorldBox; }
  const D3DXVECTOR3* GetLocalBox() const { return m_LocalBox; }
  bool IsInFrustum() const { return m_bInFrustum; }
  int GetLod() const { return m_nLod; }

  // --- Troop.
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  CTacticTroop* GetTroop() const { return m_pTroop; }
  const std::string& GetUnitName() const { return m_sName; }
  nScript::Table& GetBattleParams() { return m_BattleParams; }
  const std::vector<ST_BLOOD_ENTRY>& GetBloodEntries() const { return m_Blood; }
  int GetShotObjectIndex() const { return m_nShotObjectIndex; }
  const std::string& GetShotEffectFile() const { return m_sShotEffectFile; }
  const std::string& GetCriticalText() const { return m_sCriticalText; }

  // --- States.
  int GetState() const { return m_nState; }
  // Busy unless idle or dead.
  bool IsBusy() const { return m_nState != CS_IDLE && m_nState != CS_DEAD; }
  // Walks along the trajectory built from the path finder's cells to the target cell,
  // after delay steps (later when the time line is busy).
  void MoveTo(int targetCell, CTrajectoryMove* trajectory, CWidthFind* pathFinder, int delay);
  void StartAttack(CTacticCreature* target, int delay);
  void StartShot(CTacticCreature* target, int delay);
  void StartCast(const D3DXVECTOR3& point);
  // The attack's key frame minus the target's reaction key frame (death when its live
  // health is 0, else defence), both of the clips their sets play next.
  int GetHitOffset(CTacticCreature* target) const;
  // Only when idle: defends against (or dies from) the attacker's blow; delay < 0 reacts
  // at once at the reaction's key frame.
  void StartDefenseFrom(CTacticCreature* attacker, int delay);
  // The scripted defence: faces (x, z) (x = KEEP_FACING keeps the facing) and plays the
  // reaction so that its key frame comes delay steps from now.
  void StartDefense(float x, float z, int delay);
  void LaunchArrow();
  void Die();
  void SetIdle();
  void PlayVictory();
  // Rises with the health after delay steps (placed on a free cell near its own); returns
  // the new health.
  int Resurrect(int health, int delay);
  void Teleport(int cell, int delay);
  // Spreads the tilt that lays the dead body (turned to yaw) on the terrain over the
  // current clip's frames.
  void AlignDeathPose(float yaw);

  // Replaces one animation set (a reference is taken; null removes it). The set must play
  // into GetAnimationSlot(). For creatures built outside the unit tables.
  void SetAnimSet(E_ANIM_SET which, StackAnim* set);
  CSimpleAnimation** GetAnimationSlot() { return &m_pCurrentAnimation; }
  CSimpleAnimation* GetCurrentAnimation() const { return m_pCurrentAnimation; }
  StackAnim* GetCurrentSet() const { return m_pCurrentSet; }
  StackAnim* GetWaitSet() const { return m_pWaitSet.Get(); }
  StackAnim* GetMoveSet() const { return m_pMoveSet.Get(); }
  StackAnim* GetAttackSet() const { return m_pAttackSet.Get(); }
  StackAnim* GetShotSet() const { return m_pShotSet.Get(); }
  StackAnim* GetDefenseSet() const { return m_pDefenseSet.Get(); }
  StackAnim* GetDeathSet() const { return m_pDeathSet.Get(); }
  StackAnim* GetCastSet() const { return m_pCastSet.Get(); }
  StackAnim* GetVictorySet() const { return m_pVictorySet.Get(); }
  float GetTargetYaw() const { return m_fTargetYaw; }
  CTacticCreature* GetAttacker() const { return m_pAttacker; }
  CTacticCreature* GetTarget() const { return m_pTarget; }
  int GetTimer() const { return m_nTimer; }
  int GetTiltSteps() const { return m_nTiltSteps; }
  int GetArrowFlightSteps() const { return m_nArrowFlightSteps; }
  Arrow* GetArrow() const { return m_pArrow.Get(); }
  CHealthBar3D* GetHealthBar() const { return m_pHealthBar.Get(); }
  CUnitShadow* GetShadow() const { return m_pShadow; }
  // The "+n", "n" or critical text shown when the pending damage lands.
  std::string DamageText() const;

  // Raised at the key frame of a blow or cast, and of a defence (after the damage).
  nEvent::Event<nEvent::NullInfo> m_AttackEvent;
  nEvent::Event<evCreatureInfo> m_DefenseEvent;

  // The global Lua table of the name; an empty handle when it is not a table.
  static nScript::Table GlobalTable(const char* name);

  // Creatures alive now; whether the global PlayDefense has been registered.
  static int GetLiveCount() { return s_nLiveCount; }
  static bool IsPlayDefenseRegistered() { return s_bPlayDefenseRegistered; }

  // --- The Lua methods (arguments counted from 1 after the creature).
  int LuaAddHealth(nScript::TableGet& args);
  int LuaSubHealth(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaSubscribeDefense(nScript::TableGet& args);
  int LuaUnsubscribeDefense(nScript::TableGet& args);
  int LuaGetHeight(nScript::TableGet& args);
  int LuaGetWidth(nScript::TableGet& args);
  int LuaPlayDefense(nScript::TableGet& args);
  int LuaSetSubHealth(nScript::TableGet& args);
  int LuaBattleInfo(nScript::TableGet& args);
  int LuaGetCritKeyCast(nScript::TableGet& args);
  int LuaDropDownSpell(nScript::TableGet& args);
  int LuaAfterChangeSpeed(nScript::TableGet& args);
  int LuaAfterChangeRange(nScript::TableGet& args);
  int LuaSetHealthBar(nScript::TableGet& args);

 private:
  CRefPtr<StackAnim>& SetRef(E_ANIM_SET which);
  // A set from a Unit animation list (an empty set for a missing list).
  StackAnim* MakeSet(const nScript::Table& list, const std::string& effectName, const char* tag);
  void LoadAnimationSets();
  void MakeArrow();
  void ReadBlood();
  void JoinUnitSounds(bool listed);
  void LeaveUnitSounds();
  static void PlayInteraction(CTacticCreature* attacker, CTacticCreature* target);
  // Health ratio = live health / maximum (0 without a maximum).
  void UpdateHealthRatio();
  static void RegisterPlayDefense();
  // Unit[name].Animation; an empty handle when the unit or its animations are no tables.
  nScript::Table AnimationTable() const;
  // Keeps the set of live battle creatures that the global PlayDefense accepts.
  void NoteLive(bool live);
  // Throws, naming the method, for a creature a script made (it has no battle).
  void RequireBattle(const char* method) const;
  // The current set becomes the given one and starts its next clip.
  void PlaySet(StackAnim* set, bool randomStart = false);
  // The current clip at its key frame / played out; a creature without a clip is both.
  bool ClipAtKey() const;
  bool ClipFinished() const;
  int NextKey(const StackAnim* set) const;
  float YawToward(float x, float z) const;
  void RootMotion(float yaw);
  // The death or the defence set, by the live health; a death also lays the body down.
  void ChooseReaction();
  void ApplyBlow();
  void ShowNumber(const std::string& text, bool died, bool healing);
  void RiseEffect(int cell, const char* particles, const char* sound);
  void StepWalk();
  void StepArrowFlight();

  bool m_bLoaded = false;
  bool m_bInSounds = false;
  bool m_bBlowApplied = false;
  bool m_bRisen = false;
  bool m_bClipStarted = false;
  int m_nMaxHealth = 0;
  int m_nDamagePreview = 0;
  float m_fHealthRatio = 0.0f;
  int m_nHealth = 0;
  float m_fLastProgress = 0.0f;
  CSimpleAnimation* m_pCurrentAnimation = nullptr;
  StackAnim* m_pCurrentSet = nullptr;
  CRefPtr<StackAnim> m_pWaitSet;
  CRefPtr<StackAnim> m_pMoveSet;
  CRefPtr<StackAnim> m_pVictorySet;
  CRefPtr<StackAnim> m_pAttackSet;
  CRefPtr<StackAnim> m_pShotSet;
  CRefPtr<StackAnim> m_pDefenseSet;
  CRefPtr<StackAnim> m_pDeathSet;
  CRefPtr<StackAnim> m_pCastSet;
  std::vector<ST_BLOOD_ENTRY> m_Blood;
  int m_nShotObjectIndex = 0;
  std::string m_sAttackMaterial;
  std::string m_sDefenseMaterial;
  std::string m_sShotEffectFile;
  int m_nCell = -1;
  int m_nTeleportCell = -1;
  int m_nIndex = 0;
  CTacticTroop* m_pTroop = nullptr;
  bool m_bInFrustum = false;
  int m_nLod = 2;
  D3DXVECTOR3 m_WorldBox[8] = {};
  D3DXVECTOR3 m_LocalBox[8] = {};
  int m_nState = CS_IDLE;
  CTrajectoryMove* m_pTrajectory = nullptr;
  int m_nWalkCounter = 0;
  int m_nDelay = 0;
  int m_nDelayCounter = 0;
  float m_fTargetYaw = 0.0f;
  CUnitShadow* m_pShadow = nullptr;
  CGexField* m_pField = nullptr;
  CRefPtr<CHealthBar3D> m_pHealthBar;
  bool m_bHealthBarShown = false;
  CTacticCreature* m_pAttacker = nullptr;
  CTacticCreature* m_pTarget = nullptr;
  bool m_bBloodShown = false;
  int m_nArrowFlightSteps = 0;
  CRefPtr<Arrow> m_pArrow;
  bool m_bReactionStarted = false;
  bool m_bScriptedDefense = false;
  int m_nPendingDamage = 0;
  bool m_bCritical = false;
  nScript::Table m_UnitEntry;
  nScript::Table m_BattleParams;
  std::string m_sCriticalText;
  int m_nTimer = 0;
  int m_nTiltSteps = 0;
  float m_fPitchStep = 0.0f;
  float m_fRollStep = 0.0f;

  static inline int s_nLiveCount = 0;
  static inline bool s_bPlayDefenseRegistered = false;
};

// Nothing but a virtual destructor; nothing makes one.
class LuaTacticCreature {
 public:
  virtual ~LuaTacticCreature() = default;
};

// The Lua class "TacticCreature", registered with the other classes.
void RegisterTacticCreatureClass();
