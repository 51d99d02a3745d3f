#pragma once
// The hero figure of the world map, one per running game: a skinned, animated figure that
// the player walks with four movement keys. It carries the hero's class, gold, experience
// and level for the scripts, keeps its place in saved games ("HeroPos"), casts a unit
// shadow and a water reflection, and tells the world whether it stands inside a town.
//
// Scripts make it through the global CWorldHero (a table object, see LuaTableMethods); the
// world level initialises it from the Lua table Hero[class] and adds it to its collector.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "core/RefPtr.h"
#include "render/ReflRenderObject.h"
#include "render/RenderObject3D.h"
#include "render/ShadowObject.h"
#include "script/LuaTableMethod.h"
#include "script/Serializable.h"
#include "world/HeroType.h"

class CCollector;
class CContinent;
class CInput;
class CSimpleAnimation;
class CUnitShadow;
class StackAnim;
namespace NCollisionDetection {
class CollideObject;
}

class CHero : public CRenderObject3D, public CReflRenderObject, public Serializable, public CShadowObject {
 public:
  // The clip sets, in the order SetSkin builds them.
  enum E_CLIP_SET : int { CS_WAIT, CS_MOVE, CS_WALK_BACK, CS_ROTATE_LEFT, CS_ROTATE_RIGHT, CS_COUNT };
  // The Lua names of the clip sets, in E_CLIP_SET order.
  static constexpr std::array<const char*, CS_COUNT> CLIP_NAMES{"WaitWorld", "MoveWorld", "WalkBack", "RotateLeft",
                                                                "RotateRight"};
  // The direction codes of ReadMoveKeys.
  enum E_DIRECTION : int {
    DIR_NONE = 0,
    DIR_FORWARD = 2,
    DIR_BACK = 3,
    DIR_LEFT = 7,
    DIR_RIGHT = 8,
    DIR_FORWARD_LEFT = 9,
    DIR_BACK_LEFT = 10,
    DIR_FORWARD_RIGHT = 11,
    DIR_BACK_RIGHT = 12,
  };
  // The fixed step while a movement key is held (36 a second) and without one (30).
  static constexpr float MOVE_STEP_MS = 27.777775f;
  static constexpr float WAIT_STEP_MS = 33.333332f;
  // A step that would end on ground below this height is undone: the hero wades through
  // shallow water (fords) and stops where it deepens; off the map the ground is far below.
  static constexpr float LOWEST_GROUND = -4.0f;
  // What GetPos tells the scripts while the hero stands in a town.
  static constexpr float IN_TOWN_POS = 10000.0f;
  static constexpr int START_GOLD = 1000;

  // An anchor for a town outline's collide object: a bare render object at a position.
  class PositionObject : public CRenderObject3D {
   public:
    PositionObject(float x, float z) { m_vPosition = D3DXVECTOR3(x, 0.0f, z); }
    void Render() override {}
  };

  // The hero of the running game; throws "CHero еще не создан" while none exists.
  static CHero* Instance();
  // Whether a hero exists.
  static bool Exists() { return s_pInstance != nullptr; }

  // The new hero becomes the instance (the name is the key of its class entry in the Lua
  // table Hero, e.g. "Warrior"). Throws while another hero exists.
  explicit CHero(const std::string& name, CCollector* collector = nullptr);
  // The script constructor's path: made in the collector designated for script objects and
  // detached from it at once, so that it belongs to none until the world level adds it.
  CHero(lua_State* L, CCollector* collector);
  ~CHero() noexcept(false) override;

  // The object's name (the class name once initialised), not the saved-object name.
  using CRenderObject3D::GetName;

  // --- Set-up.
  // The whole set-up of a new or loaded game's hero (the world level calls it once).
  void Init(int level, E_HERO_TYPE type, bool loading, CContinent* continent);
  // Makes the hero one of that class as a new game's hero of it starts: the class name,
  // the starting experience, the base skin and the turn steps of Hero[class].
  void ApplyClass(E_HERO_TYPE type);
  // Rebuilds the five clip sets from Hero[class].Skins[skin].Animation.
  void SetSkin(const std::string& skin);
  // A clip set built by the caller (the hero takes a reference; null clears it). The idle
  // set given becomes current.
  void SetClipSet(E_CLIP_SET clip, StackAnim* set);
  StackAnim* GetClipSet(E_CLIP_SET clip) const { return m_ClipSets[clip].Get(); }
  StackAnim* GetCurrentClipSet() const { return m_pCurrentSet; }
  CSimpleAnimation* GetCurrentClip() const { return m_pCurrentClip; }
  // The slot every clip set writes the clip it plays into.
  CSimpleAnimation** GetClipSlot() { return &m_pCurrentClip; }
  // A town's outline (model name) tells when the hero is in the town; the outline of the
  // model name + "Collision" is an obstacle.
  void AddObstacle(const std::string& modelName, float x, float z, const std::string& townName);
  // A town outline given directly (points relative to the anchor at x, z).
  void AddTownOutline(const std::vector<D3DXVECTOR2>& outline, float x, float z, const std::string& townName);
  // Whether the hero stands inside a town outline (the first one that holds it names the town).
  bool CheckInTown();
  // Forgets the outline and walls of a town that goes; standing in it, the hero is in no town.
  void RemoveTown(const std::string& townName);

  // --- Movement.
  // The walk (resp. idle) clips, unless an animation of its own plays; sets (clears) walking.
  void PlayMove();
  void PlayWait();
  // The direction code of the held movement keys; also sets the fixed step.
  int ReadMoveKeys();
  // The heading (degrees) and clip set of a direction code for the camera's yaw; false for
  // no direction.
  static bool HeadingFor(int code, float cameraYaw, float& heading, E_CLIP_SET& clip);
  void SetMoveKeys(std::uint8_t forward, std::uint8_t back, std::uint8_t left, std::uint8_t right);

  // --- CRenderObject3D.
  void Update(float elapsedMs) override;
  void FixedUpdate() override;
  void Render() override;
  // The hero is no object a battle borrows from the world map: borrowed, his update would
  // walk him over the field with the map's movement keys and put the camera's target on him,
  // and his figure would stand among the troops where nobody can aim at it. He waits on the
  // map, unseen, until the battle hands control back.
  CUpdateObject* Detach() override { return nullptr; }
  void OnLostDevice() override;
  void OnResetDevice() override;
  float GetRadius() override;
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastAnimProgress; }
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;
  void ComposeWorld() override;
  void RenderReflection() override;
  void RenderShadow() override;
  void UpdateShadow() override {}
  void Save(nScript::Table& target) override;
  void Load(nScript::Table& source) override;
  void Check(nScript::Table& source) override;

  // --- What the screens, the battle and the scripts read.
  bool IsWalking() const { return m_bWalking; }
  int GetMotionState() const { return m_nMotionState; }
  void SetMotionState(int state) { m_nMotionState = state; }
  bool IsInTown() const { return m_bInTown; }
  const std::string& GetTownName() const { return m_sTownName; }
  E_HERO_TYPE GetType() const { return m_eType; }
  int GetLevel() const { return m_nLevel; }
  // The rank (the screens built in code read and raise it).
  void SetLevel(int level) { m_nLevel = level; }
  int GetGold() const { return m_nGold; }
  // The sum is held to the range of an int (no overflow however much is added or taken).
  void AddGold(int amount);
  void SubGold(int amount);
  unsigned GetLeaderExp() const { return m_nLeaderExp; }
  unsigned GetMageExp() const { return m_nMageExp; }
  // One unit along the hero's local -x (left) and -z (back), in the world.
  const D3DXVECTOR3& GetLeftPoint() const { return m_vLeftPoint; }
  const D3DXVECTOR3& GetBackPoint() const { return m_vBackPoint; }
  float GetLastRootShiftZ() const { return m_fLastRootShiftZ; }
  float GetFixedStep() const { return m_fStep; }
  bool IsReflectionAllowed() const { return m_bReflectionAllowed; }
  // Flips whether the camera follows the hero; the new value.
  bool ToggleCameraFollow() { return m_bCameraFollow = !m_bCameraFollow; }
  bool IsCameraFollowing() const { return m_bCameraFollow; }
  void SetCameraFollow(bool follow) { m_bCameraFollow = follow; }
  // Splits an amount of experience between leader and mage experience by class.
  bool DistributeExperience(unsigned amount);
  // Places the hero as the scripts' SetPos does: shown, on the ground, the camera preset p1.
  void SetPos(float x, float z, float yaw);
  static const char* TypeName(E_HERO_TYPE type);

  // --- The Lua table object (CLuaTableObject<CHero>, global "CWorldHero").
  static const ST_LUA_TABLE_METHOD<CHero>* LuaTableMethods();
  // The element 0 of the table is a full userdata that the hero clears when it goes.
  static constexpr bool LUA_FULL_USERDATA = true;
  int LuaGetPos(lua_State* L);
  int LuaGetGold(lua_State* L);
  int LuaAddGold(lua_State* L);
  int LuaSubGold(lua_State* L);
  int LuaGetLiderExp(lua_State* L);
  int LuaGetMageExp(lua_State* L);
  int LuaGetTable(lua_State* L);
  int LuaGetBattleCoef(lua_State* L);
  int LuaGetMagicCoef(lua_State* L);
  int LuaLevel(lua_State* L);
  int LuaType(lua_State* L);
  int LuaSetPos(lua_State* L);
  int LuaChangeSkin(lua_State* L);
  int LuaChangeLevel(lua_State* L);

  // Kept by the camera's follow step: the camera's target stays on the hero while set.
  bool m_bCameraFollow = false;
  // Multiplies the time of every update.
  float m_fAnimSpeed = 1.0f;
  // The left and right turn increments (negated), read from the class entry.
  std::vector<float> m_AngleIncrLeft;
  std::vector<float> m_AngleIncrRight;
  // Set by Init on a continent change; makes the next Load keep Init's position.
  bool m_bChangeContinent = false;

 private:
  struct ST_TOWN_OUTLINE {
    NCollisionDetection::CollideObject* m_pObject;
    std::string m_sTown;
  };

  void Construct();
  // Makes the set current; restarts it only when it was not current already.
  void MakeCurrent(E_CLIP_SET clip);
  void FollowWithCamera();
  // The camera preset Camera.Presets[name] with the camera's yaw turned by the hero's.
  void ApplyCameraPreset(const std::string& name);
  // The idle set's first clip's box corners (0: minimum, 3: maximum x and z at minimum y).
  const D3DXVECTOR3* IdleBox() const;
  NCollisionDetection::CollideObject* MakeAnchoredObject(float x, float z, bool registerIt);
  bool IsKeyDown(std::uint8_t code) const;

  static inline CHero* s_pInstance = nullptr;
  E_HERO_TYPE m_eType = Warrior;
  int m_nLevel = 0;
  int m_nMotionState = 0;
  bool m_bWalking = false;
  bool m_bInTown = false;
  bool m_bReflectionAllowed = false;
  std::string m_sTownName;
  int m_nGold = 0;
  unsigned m_nLeaderExp = 0;
  unsigned m_nMageExp = 0;
  D3DXVECTOR3 m_vLeftPoint{0, 0, 0};
  D3DXVECTOR3 m_vBackPoint{0, 0, 0};
  float m_fLastRootShiftZ = 0.0f;
  float m_fLastAnimProgress = 0.0f;
  std::array<std::uint8_t, 4> m_MoveKeys{};  // forward, back, left, right

  CSimpleAnimation* m_pCurrentClip = nullptr;
  StackAnim* m_pCurrentSet = nullptr;
  std::array<CRefPtr<StackAnim>, CS_COUNT> m_ClipSets;
  CInput* m_pInput = nullptr;
  CUnitShadow* m_pShadow = nullptr;
  NCollisionDetection::CollideObject* m_pCollide = nullptr;
  std::vector<ST_TOWN_OUTLINE> m_TownOutlines;
  std::vector<ST_TOWN_OUTLINE> m_TownObstacles;
  std::vector<CRenderObject3D*> m_Anchors;
  CContinent* m_pContinent = nullptr;
};
