// The Lua face of the world figures: the methods of the class "WorldUnit".
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/GameException.h"
#include "core/UtilityFunctions.h"
#include "mesh/SimpleAnimation.h"
#include "platform/CRuntime.h"
#include "script/Table.h"
#include "world/EnemyArmy.h"
#include "world/FiniteArgument.h"
#include "world/Hero.h"
#include "world/WorldUnit.h"

namespace {

// 180 / pi, for turning the radians of atan2 into degrees.
constexpr float WORLD_UNIT_LUA_DEGREES = 57.29578f;

// atan2(dx, dz) in degrees, wrapped to [0, 360).
float WorldUnitLuaYaw(float dx, float dz) {
  // Callers pass their own position minus the other point, so a target straight along +z, 5 units
  // off, comes in as (0, -5) and gives 180. Two points in the same place give atan2(0, 0), which
  // is 0 and not an error.
  float degrees = std::atan2(dx, dz) * WORLD_UNIT_LUA_DEGREES;
  NormalizeAngle360(&degrees);
  return degrees;
}

// Returns 1, the count of Lua results pushed, so a method with one number to answer can return
// this call directly.
int WorldUnitPushNumber(float value) {
  lua_pushnumber(nScript::g_pLuaState, value);
  return 1;
}

}  // namespace

// The table is static because the returned pointer must stay valid after the call. No length goes
// with it, so the pair of nulls has to stay last. The strings are the names scripts call; changing
// a spelling here breaks those scripts.
const ST_LUA_METHOD<CWorldUnit>* CWorldUnit::LuaMethods() {
  static const ST_LUA_METHOD<CWorldUnit> methods[] = {
      {"LoadAnim", &CWorldUnit::LuaLoadAnim},
      {"PlayAnim", &CWorldUnit::LuaPlayAnim},
      {"PreAttackWait", &CWorldUnit::LuaPreAttackWait},
      {"GetCurAnimName", &CWorldUnit::LuaGetCurAnimName},
      {"SetPos", &CWorldUnit::LuaSetPos},
      {"GetPos", &CWorldUnit::LuaGetPos},
      {"SetSmoothRotY", &CWorldUnit::LuaSetSmoothRotY},
      {"AddSmoothRotY", &CWorldUnit::LuaAddSmoothRotY},
      {"SetRotY", &CWorldUnit::LuaSetRotY},
      {"AddRotY", &CWorldUnit::LuaAddRotY},
      {"MoveToPoint", &CWorldUnit::LuaMoveToPoint},
      {"MoveToEndPoint", &CWorldUnit::LuaMoveToEndPoint},
      {"IsStateUndefine", &CWorldUnit::LuaIsStateUndefine},
      {"Distance", &CWorldUnit::LuaDistance},
      {"MoveToObject", &CWorldUnit::LuaMoveToObject},
      {"MoveForward", &CWorldUnit::LuaMoveForward},
      {"GetAngleBetween", &CWorldUnit::LuaGetAngleBetween},
      {"Wait", &CWorldUnit::LuaWait},
      {"GetWidth", &CWorldUnit::LuaGetWidth},
      {"GetDepth", &CWorldUnit::LuaGetDepth},
      {"AttackHero", &CWorldUnit::LuaAttackHero},
      {"AddAnim", &CWorldUnit::LuaAddAnim},
      {"Dead", &CWorldUnit::LuaDead},
      {"UnDead", &CWorldUnit::LuaUnDead},
      {"SetStandart", &CWorldUnit::LuaSetStandart},
      {"Disable", &CWorldUnit::LuaDisable},
      {"Enable", &CWorldUnit::LuaEnable},
      {"SetStateUndefine", &CWorldUnit::LuaSetStateUndefine},
      {"AddToSound", &CWorldUnit::LuaAddToSound},
      {"DelFromSound", &CWorldUnit::LuaDelFromSound},
      {nullptr, nullptr},
  };
  return methods;
}

// The result carries the world z in its y member, which is why callers subtract point.y from
// m_vPosition.z. The called method's name is taken from args, so one helper gives each caller its
// own error text.
D3DXVECTOR2 CWorldUnit::PointArgument(const nScript::TableGet& args, int first) const {
  const std::string method = std::string("WorldUnit:") + args.m_szName;
  const float x = FiniteArgument(args, first, method.c_str());
  const float z = FiniteArgument(args, first + 1, method.c_str());
  return D3DXVECTOR2(x, z);
}

CRenderObject3D* CWorldUnit::ObjectArgument(const nScript::TableGet& args, int i) const {
  // Index 0 is tested first, so the Lua checks after it are not reached with it. lua_isstring is
  // also true for numbers, and lua_isnumber for numeric strings.
  const int index = args.ReadIndex(i);
  if (index == 0 || lua_isnil(nScript::g_pLuaState, index) || lua_isnumber(nScript::g_pLuaState, index) ||
      lua_isstring(nScript::g_pLuaState, index))
    THROW_GAME_EXCEPTION(std::string("WorldUnit:") + args.m_szName + " - argument " + std::to_string(i) +
                         " is not an object");
  // GetObject refuses a value that is not a program object of that class; a deleted
  // object reads as null, which DistanceTo refuses with its own message.
  return args.GetObject<CRenderObject3D>(i);
}

// Both arguments are read before the set is made, so a throw there leaves the old set of that name
// in place. The set receives the address of m_pCurrentClip, the slot that shows the rest of the
// figure which clip is playing.
int CWorldUnit::LuaLoadAnim(nScript::TableGet& args) {
  const std::string name = args.GetString(1);
  const nScript::Table list = args.GetTable(2);
  SetAnimSet(name, new StackAnim(list, "creature", &m_pCurrentClip, name));
  return 0;
}

int CWorldUnit::LuaPlayAnim(nScript::TableGet& args) {
  const std::string name = args.GetString(1);
  // A missing or nil flag reads as false.
  PlayAnimByName(name, bool(args[2]), bool(args[3]));
  return 0;
}

// Takes the hero's place as it is at this moment; the stored target does not follow a hero who
// moves on afterwards.
int CWorldUnit::LuaPreAttackWait(nScript::TableGet& /*args*/) {
  const D3DXVECTOR3& hero = CHero::Instance()->m_vPosition;
  m_vTarget = D3DXVECTOR2(hero.x, hero.z);
  RotateTo(WorldUnitLuaYaw(m_vPosition.x - hero.x, m_vPosition.z - hero.z), TURN_STEPS);
  m_nState = US_PRE_ATTACK_WAIT;
  return 0;
}

// lua_pushstring copies the text, so the name may change after the call.
int CWorldUnit::LuaGetCurAnimName(nScript::TableGet& /*args*/) {
  lua_pushstring(nScript::g_pLuaState, GetAnimName().c_str());
  return 1;
}

int CWorldUnit::LuaSetPos(nScript::TableGet& args) {
  SetGroundPosition(PointArgument(args, 1));
  return 0;
}

int CWorldUnit::LuaGetPos(nScript::TableGet& /*args*/) {
  WorldUnitPushNumber(m_vPosition.x);
  // Two results, 1 + 1, in the order pushed: x, then z.
  return 1 + WorldUnitPushNumber(m_vPosition.z);
}

int CWorldUnit::LuaSetSmoothRotY(nScript::TableGet& args) {
  const float yaw = FiniteArgument(args, 1, "WorldUnit:SetSmoothRotY");
  // A negative step count is raised to 0 before the cast; -1 would otherwise become a huge
  // unsigned number and a turn that practically never ends.
  RotateTo(yaw, static_cast<unsigned>(std::max(0, int(args[2]))));
  return 0;
}

int CWorldUnit::LuaAddSmoothRotY(nScript::TableGet& args) {
  const float delta = FiniteArgument(args, 1, "WorldUnit:AddSmoothRotY");
  // The sum goes on unwrapped: 350 plus 20 is passed as 370.
  RotateTo(m_vRotation.y + delta, static_cast<unsigned>(std::max(0, int(args[2]))));
  return 0;
}

int CWorldUnit::LuaSetRotY(nScript::TableGet& args) {
  // The argument is checked before the assignment, so a throw keeps the old angle. The dirty flag
  // has to accompany a direct write to the rotation.
  m_vRotation.y = FiniteArgument(args, 1, "WorldUnit:SetRotY");
  m_bRotationDirty = true;
  return 0;
}

int CWorldUnit::LuaAddRotY(nScript::TableGet& args) {
  m_vRotation.y += FiniteArgument(args, 1, "WorldUnit:AddRotY");
  m_bRotationDirty = true;
  return 0;
}

// All three arguments are read before any member changes, so a bad one leaves the previous command
// intact. The stop distance is kept squared, to match squared distances: 8 is stored as 64.
int CWorldUnit::LuaMoveToPoint(nScript::TableGet& args) {
  const D3DXVECTOR2 point = PointArgument(args, 1);
  const float stop = FiniteArgument(args, 3, "WorldUnit:MoveToPoint");
  m_vTarget = point;
  m_fStopDistanceSq = stop * stop;
  RotateTo(WorldUnitLuaYaw(m_vPosition.x - point.x, m_vPosition.z - point.y), TURN_STEPS);
  m_nState = US_MOVE_TO_POINT;
  return 0;
}

int CWorldUnit::LuaMoveToEndPoint(nScript::TableGet& args) {
  const D3DXVECTOR2 point = PointArgument(args, 1);
  const float dx = point.x - m_vPosition.x;
  const float dz = point.y - m_vPosition.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  // Cleared first, so a figure without a current set or next clip ends with an empty sequence and
  // not with the frames of its previous move.
  m_FrameSequence.Clear();
  CSimpleAnimation* next = m_pCurrentSet != nullptr ? m_pCurrentSet->GetNext() : nullptr;
  if (next != nullptr) next->BuildFrameSequence(m_FrameSequence, distance, m_fSequenceSpeed);
  // A sequence of fewer than two frames leaves no room for a delay.
  const int frames = static_cast<int>(m_FrameSequence.GetCount());
  // The random delay stays below this bound: 40 frames give 30, so 0 to 29; 12 frames give 6, so 0
  // to 5. One frame or none gives 0, and the test on the next line then avoids a modulo by zero.
  const int bound = frames > 29 ? 30 : frames / 2;
  m_nMoveDelay = bound > 0 ? CrtRand() % bound : 0;
  // The difference is target minus figure here, the reverse of the other moves, and the added 180
  // makes up for it: a target 5 units along +x gives 90 + 180 = 270, as WorldUnitLuaYaw(-5, 0)
  // does.
  float yaw = 180.0f + std::atan2(dx, dz) * WORLD_UNIT_LUA_DEGREES;
  NormalizeAngle360(&yaw);
  RotateTo(yaw, TURN_STEPS);
  m_nState = US_MOVE_TO_END_POINT;
  return 0;
}

int CWorldUnit::LuaIsStateUndefine(nScript::TableGet& /*args*/) {
  lua_pushboolean(nScript::g_pLuaState, m_nState == US_UNDEFINED);
  return 1;
}

int CWorldUnit::LuaDistance(nScript::TableGet& args) {
  // Two or more arguments mean a point, fewer an object. Both forms answer the squared distance:
  // offsets of 3 and 4 give 25, so scripts must compare it with a squared range.
  if (args.m_nCount >= 2) {
    const D3DXVECTOR2 point = PointArgument(args, 1);
    const float dx = m_vPosition.x - point.x;
    const float dz = m_vPosition.z - point.y;
    return WorldUnitPushNumber(dx * dx + dz * dz);
  }
  return WorldUnitPushNumber(DistanceTo(ObjectArgument(args, 1)));
}

int CWorldUnit::LuaMoveToObject(nScript::TableGet& args) {
  CRenderObject3D* object = ObjectArgument(args, 1);
  // Checked before SetTargetObject, so a deleted object never replaces the present target.
  if (object == nullptr) THROW_GAME_EXCEPTION("WorldUnit:MoveToObject - the object was deleted");
  SetTargetObject(object);
  return 0;
}

int CWorldUnit::LuaMoveForward(nScript::TableGet& /*args*/) {
  // Only the state changes; the figure keeps the direction it has.
  m_nState = US_MOVE_FORWARD;
  return 0;
}

// Answers the yaw that MoveToPoint would turn to, in [0, 360), not the difference from the
// figure's present rotation, which plays no part.
int CWorldUnit::LuaGetAngleBetween(nScript::TableGet& args) {
  D3DXVECTOR2 other;
  if (args.m_nCount >= 2) {
    other = PointArgument(args, 1);
  } else {
    CRenderObject3D* object = ObjectArgument(args, 1);
    if (object == nullptr) THROW_GAME_EXCEPTION("WorldUnit:GetAngleBetween - the object was deleted");
    other = D3DXVECTOR2(object->GetPosition()->x, object->GetPosition()->z);
  }
  return WorldUnitPushNumber(WorldUnitLuaYaw(m_vPosition.x - other.x, m_vPosition.z - other.y));
}

int CWorldUnit::LuaWait(nScript::TableGet& args) {
  m_fWaitTime = args[1];
  m_nState = US_WAIT;
  return 0;
}

int CWorldUnit::LuaGetWidth(nScript::TableGet& /*args*/) { return WorldUnitPushNumber(m_fWidth); }

int CWorldUnit::LuaGetDepth(nScript::TableGet& /*args*/) { return WorldUnitPushNumber(m_fDepth); }

int CWorldUnit::LuaAttackHero(nScript::TableGet& args) {
  // A static call: the request carries the flag alone and does not say which figure made it.
  EnemyArmy::RequestBattle(bool(args[1]));
  return 0;
}

int CWorldUnit::LuaAddAnim(nScript::TableGet& args) {
  const std::string name = args.GetString(1);
  const nScript::Table entry = args.GetTable(2);
  // The lookup has to come first, because CreateAnimSet replaces a set of the same name and would
  // drop the clips added earlier.
  StackAnim* set = FindAnimSet(name);
  // A first entry makes the set, as LoadAnim with a one-entry list would.
  if (set == nullptr) set = CreateAnimSet(name);
  set->Add(entry, "creature", name);
  return 0;
}

int CWorldUnit::LuaDead(nScript::TableGet& /*args*/) {
  Dead();
  return 0;
}

int CWorldUnit::LuaUnDead(nScript::TableGet& /*args*/) {
  UnDead();
  return 0;
}

int CWorldUnit::LuaSetStandart(nScript::TableGet& args) {
  SetStandard(args.GetString(1, ""));
  return 0;
}

int CWorldUnit::LuaDisable(nScript::TableGet& /*args*/) {
  m_bDisabled = true;
  LeaveSounds();
  return 0;
}

// Calls JoinSounds whether or not the figure was among the sounds before Disable, so an earlier
// DelFromSound does not carry over.
int CWorldUnit::LuaEnable(nScript::TableGet& /*args*/) {
  m_bDisabled = false;
  JoinSounds();
  return 0;
}

int CWorldUnit::LuaSetStateUndefine(nScript::TableGet& /*args*/) {
  // The target, wait time and frame sequence keep their values; only the command is forgotten.
  m_nState = US_UNDEFINED;
  return 0;
}

int CWorldUnit::LuaAddToSound(nScript::TableGet& /*args*/) {
  // Leaves m_bDisabled alone, unlike Enable.
  JoinSounds();
  return 0;
}

int CWorldUnit::LuaDelFromSound(nScript::TableGet& /*args*/) {
  LeaveSounds();
  return 0;
}

// Has to run before a script first calls WorldUnit:new.
void RegisterWorldUnitClass() { CLuaClass<CWorldUnit>::Register("WorldUnit"); }
