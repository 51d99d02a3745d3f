#pragma once
// One figure of an enemy army on the world map: a creature model playing named clip sets,
// wandering inside its army's circle, turning towards the hero while its army is alarmed,
// with an optional standard (a banner model looping above it). It can die (a still corpse
// fitted to the ground) and rise again. Scripts make figures through the Lua class
// "WorldUnit" and hand them to an army (EnemyArmy:AddUnit), which steps and draws them; a
// figure outside an army is never stepped.
//
// A figure belongs to at most one army. Deleting it (a script's delete) takes it out of its
// army's list, so the army never touches or deletes it again.
#include <string>
#include <unordered_map>

#include "core/RefPtr.h"
#include "core/SimpleStack.h"
#include "mesh/StackAnim.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"
#include "render/ShadowObject.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

class CEffect;
class CLoopAnimation;
class CSimpleAnimation;
class EnemyArmy;
namespace NCollisionDetection {
class CollideObject;
class CollisionManager;
}  // namespace NCollisionDetection

class CWorldUnit : public CRenderObject3D, public CShadowObject, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CWorldUnit>* LuaMethods();

  // The command the scripts last gave; only IsStateUndefine reads it back.
  enum E_STATE : int {
    US_UNDEFINED = 0,
    US_MOVE_TO_POINT = 1,
    US_MOVE_TO_OBJECT = 3,
    US_MOVE_FORWARD = 4,
    US_WAIT = 5,
    US_MOVE_TO_END_POINT = 6,
    US_PRE_ATTACK_WAIT = 7,
  };
  static constexpr int LOD_LIMIT_ALIVE = 10;
  static constexpr int LOD_LIMIT_DEAD = 9;
  static constexpr int TURN_STEPS = 10;

  // WorldUnit:new(name): the name is the key of the figure's entry in the Lua table Unit.
  explicit CWorldUnit(nScript::TableGet& args);
  explicit CWorldUnit(const std::string& name);
  ~CWorldUnit() noexcept(false) override;

  void Push() override { CLuaClass<CWorldUnit>::Push(this); }

  // Makes the named clip set current (nothing when it already is). On the figure's first
  // play the set starts its next clip; later only when keepRunning is false. Throws for a
  // name without a clip set.
  void PlayAnimByName(const std::string& name, bool keepRunning, bool randomStart);
  // Turns towards the hero until the next Wander (nothing for a corpse).
  void Stop();
  // Back to "MoveWorld" after a Stop, then a new random target inside the army's circle.
  void Wander();
  // Squared x/z distance to the object; a null object throws.
  float DistanceTo(CRenderObject3D* object);
  void SetTargetObject(CRenderObject3D* object);
  // Stores the set under the name (taking a reference), releasing the one it replaces.
  void SetAnimSet(const std::string& name, StackAnim* set);
  // An empty set under the name that plays into this figure's current-clip slot (it
  // replaces a set of that name); the caller adds its clips.
  StackAnim* CreateAnimSet(const std::string& name);
  void Dead();
  void UnDead();
  // Empty name: no standard; a name: a standard made when there is none (remembered).
  void SetStandard(const std::string& modelName);

  void Update(float elapsedMs) override;
  void Render() override;
  void FixedUpdate() override;
  CUpdateObject* Detach() override;
  float GetRadius() override;
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastAnimProgress; }
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;
  void ApplyPosition() override;
  void ComposeWorld() override;
  void RenderShadow() override {}
  void UpdateShadow() override {}

  // The army sets itself when the figure joins it and clears itself when the figure leaves.
  void SetArmy(EnemyArmy* army) { m_pArmy = army; }
  EnemyArmy* GetArmy() const { return m_pArmy; }

  CSimpleAnimation* GetCurrentClip() const { return m_pCurrentClip; }
  StackAnim* GetCurrentSet() const { return m_pCurrentSet; }
  StackAnim* FindAnimSet(const std::string& name) const;
  const std::string& GetCurrentSetName() const { return m_sCurrentSetName; }
  const D3DXVECTOR2& GetTargetPoint() const { return m_vTarget; }
  int GetState() const { return m_nState; }
  int GetLastLod() const { return m_nLastLod; }
  int GetLodLimit() const { return m_nLodLimit; }
  bool IsDead() const { return m_bDead; }
  bool IsDisabled() const { return m_bDisabled; }
  bool IsStopped() const { return m_bStopped; }
  bool IsInUnitSounds() const { return m_bInSounds; }
  int GetMoveDelay() const { return m_nMoveDelay; }
  CLoopAnimation* GetStandard() const { return m_pStandard.Get(); }
  const D3DXVECTOR3* GetWorldBox() const { return m_WorldBox; }

  // The squared distance within which standards are drawn: 0 until the first standard is
  // made, then fixed for the whole game. Tests put it back to 0.
  static float GetStandardVisibilityDistanceSq() { return s_fStandardDistanceSq; }
  static void ResetStandardVisibilityDistance() { s_fStandardDistanceSq = 0.0f; }
  static int GetLiveUnitCount() { return s_nLiveUnits; }

  // --- The Lua methods (arguments counted from 1 after the figure).
  int LuaLoadAnim(nScript::TableGet& args);
  int LuaPlayAnim(nScript::TableGet& args);
  int LuaPreAttackWait(nScript::TableGet& args);
  int LuaGetCurAnimName(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaSetSmoothRotY(nScript::TableGet& args);
  int LuaAddSmoothRotY(nScript::TableGet& args);
  int LuaSetRotY(nScript::TableGet& args);
  int LuaAddRotY(nScript::TableGet& args);
  int LuaMoveToPoint(nScript::TableGet& args);
  int LuaMoveToEndPoint(nScript::TableGet& args);
  int LuaIsStateUndefine(nScript::TableGet& args);
  int LuaDistance(nScript::TableGet& args);
  int LuaMoveToObject(nScript::TableGet& args);
  int LuaMoveForward(nScript::TableGet& args);
  int LuaGetAngleBetween(nScript::TableGet& args);
  int LuaWait(nScript::TableGet& args);
  int LuaGetWidth(nScript::TableGet& args);
  int LuaGetDepth(nScript::TableGet& args);
  int LuaAttackHero(nScript::TableGet& args);
  int LuaAddAnim(nScript::TableGet& args);
  int LuaDead(nScript::TableGet& args);
  int LuaUnDead(nScript::TableGet& args);
  int LuaSetStandart(nScript::TableGet& args);
  int LuaDisable(nScript::TableGet& args);
  int LuaEnable(nScript::TableGet& args);
  int LuaSetStateUndefine(nScript::TableGet& args);
  int LuaAddToSound(nScript::TableGet& args);
  int LuaDelFromSound(nScript::TableGet& args);

 private:
  void TerrainTilt(float* pitch, float* roll);
  void Construct();
  // The x/z point of arguments `first` and `first + 1`; throws, naming the method, when
  // one of them is not a finite number.
  D3DXVECTOR2 PointArgument(const nScript::TableGet& args, int first) const;
  // A figure or other 3D object of argument i: null, or not such an object, throws.
  CRenderObject3D* ObjectArgument(const nScript::TableGet& args, int i) const;
  // Takes the clip's box and makes the collide object the first time any clip plays.
  void TakeBox();
  // Forgets the current clip when it belongs to the set about to go.
  void ForgetClipsOf(StackAnim* set);
  void ReleaseAllSets();
  void CreateStandard();
  void JoinSounds();
  void LeaveSounds();
  void RenderStandard();

  std::string m_sCurrentSetName;
  CSimpleAnimation* m_pCurrentClip = nullptr;
  StackAnim* m_pCurrentSet = nullptr;
  std::unordered_map<std::string, CRefPtr<StackAnim>> m_Sets;
  int m_nState = US_UNDEFINED;
  D3DXVECTOR2 m_vTarget{0.0f, 0.0f};
  float m_fStopDistanceSq = 64.0f;
  CRenderObject3D* m_pTargetObject = nullptr;
  float m_fWaitTime = 0.0f;
  CSimpleStack<int> m_FrameSequence{0};
  float m_fSequenceSpeed = 1.0f;
  int m_nMoveDelay = 0;
  EnemyArmy* m_pArmy = nullptr;
  float m_fSpeedFactor = 1.0f;
  D3DXVECTOR3 m_WorldBox[8] = {};
  D3DXVECTOR3 m_ClipBox[8] = {};
  float m_fWidth = 0.0f;
  float m_fDepth = 0.0f;
  float m_fHeight = 0.0f;
  int m_nLastLod = 0;
  int m_nLodLimit = LOD_LIMIT_ALIVE;
  CRefPtr<CLoopAnimation> m_pStandard;
  std::string m_sStandardModel;
  bool m_bDead = false;
  bool m_bDisabled = false;
  bool m_bAligned = false;
  bool m_bInSounds = false;
  bool m_bFirstPlay = true;
  bool m_bBoxTaken = false;
  bool m_bStopped = false;
  NCollisionDetection::CollideObject* m_pCollide = nullptr;
  NCollisionDetection::CollisionManager* m_pCollisionManager = nullptr;
  float m_fLastAnimProgress = 0.0f;

  static inline int s_nLiveUnits = 0;
  static inline CEffect* s_pCreatureEffect = nullptr;
  static inline CEffect* s_pStandardEffect = nullptr;
  static inline float s_fStandardDistanceSq = 0.0f;
};

// The Lua class "WorldUnit", registered with the other classes.
void RegisterWorldUnitClass();
