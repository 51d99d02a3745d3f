#include "tactic/TroopSpellSupport.h"

#include <charconv>
#include <cmath>

#include "core/GameException.h"
#include "core/Scene.h"
#include "render/RenderObject3D.h"
#include "script/LOLuaFunction.h"
#include "script/LOTable.h"
#include "script/LuaGate.h"
#include "script/RestoreStack.h"
#include "script/VM.h"
#include "tactic/Follower.h"
#include "tactic/Standard.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticHooks.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/iSpell.h"

namespace nSpell {

namespace {

// "%.2f" with a decimal point whatever the C locale; a value that is no finite number is
// written as 0 so that the chunk stays valid Lua.
void AppendFixed2(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0.0f;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  out.append(buffer, result.ptr);
}

// The older value layer works on its own state pointer, which is set only while it is used:
// it is the script machine's state for as long as this scope lasts.
class CValueLayerScope {
 public:
  CValueLayerScope() : m_pSaved(lua::g_pLuaState) { lua::g_pLuaState = nScript::g_pLuaState; }
  ~CValueLayerScope() { lua::g_pLuaState = m_pSaved; }
  CValueLayerScope(const CValueLayerScope&) = delete;
  CValueLayerScope& operator=(const CValueLayerScope&) = delete;

 private:
  lua_State* m_pSaved;
};

}  // namespace

CTroopSpellSupport::~CTroopSpellSupport() noexcept(false) {
  ReleaseFollowers();
  ReleaseSpellEntry();
}

void CTroopSpellSupport::Fail(const std::string& name, const std::string& what) {
  THROW_GAME_EXCEPTION("Заклинание " + name + ": " + what);
}

void CTroopSpellSupport::FinishSameName(CTacticTroop& troop, const std::string& name) {
  if (iSpell* old = troop.FindSpell(name)) {
    nEvent::NullInfo info;
    old->Finish(info);  // it leaves the list and is deleted
  }
}

void CTroopSpellSupport::GetStandardInfo(const CTacticTroop& troop, D3DXVECTOR3& position, float& height) {
  position = troop.GetPosition();
  height = 0.0f;
  if (troop.m_pStandard != nullptr) {
    position = troop.m_pStandard->m_vPosition;
    height = troop.m_pStandard->GetModelHeight();
  }
}

std::string CTroopSpellSupport::StandardChunk(const D3DXVECTOR3& position, float height) {
  std::string chunk = "CurStandardInfo = { x = ";
  AppendFixed2(chunk, position.x);
  chunk += ", y = ";
  AppendFixed2(chunk, position.y);
  chunk += ", z = ";
  AppendFixed2(chunk, position.z);
  chunk += ", height = ";
  AppendFixed2(chunk, height);
  chunk += " };";
  return chunk;
}

void CTroopSpellSupport::RunStandardChunk(const CTacticTroop& troop) {
  D3DXVECTOR3 position;
  float height = 0.0f;
  GetStandardInfo(troop, position, height);
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) return;
  const nScript::RestoreStack guard;
  vm->DoString(StandardChunk(position, height).c_str());
}

int CTroopSpellSupport::TurnsFromScript(double value, bool present) {
  if (!present || !std::isfinite(value)) return DEFAULT_TURNS;
  if (value >= MAX_TURNS) return MAX_TURNS;
  if (value <= 0.0) return 0;
  return static_cast<int>(value);
}

std::vector<CTacticTroop*> CTroopSpellSupport::PlayerTroops() { return s_testSeamPlayerTroops(); }

std::vector<CTacticTroop*> CTroopSpellSupport::BattlePlayerTroops() {
  std::vector<CTacticTroop*> troops;
  CTacticLevel* level = CTacticLevel::Current();
  CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  if (ai == nullptr) return troops;
  for (int i = 0; i < ai->GetHeroTroopCount(); ++i) troops.push_back(&ai->HeroTroop(i));
  return troops;
}

void CTroopSpellSupport::RunScript(const std::string& name) {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) Fail(name, "нет машины скриптов");
  const nScript::RestoreStack guard;
  try {
    vm->DoFile(name.c_str());
  } catch (const CGameException& error) {
    Fail(name, "не удалось загрузить скрипт " + name + ".lua\n" + error);
  }
}

nScript::Table CTroopSpellSupport::SpellActEntry(const std::string& name) {
  bool haveSpellAct = false;
  {
    const nScript::RestoreStack guard;
    nScript::CLuaGate::GetGlobal(nScript::g_pLuaState, "SpellAct");
    haveSpellAct = lua_istable(nScript::g_pLuaState, -1);
  }
  if (!haveSpellAct) Fail(name, "нет таблицы SpellAct");
  const nScript::Table spellAct("SpellAct");
  if (spellAct.GetType(name.c_str()) != LUA_TTABLE) Fail(name, "нет таблицы SpellAct[" + name + "]");
  return spellAct.GetTable(name.c_str());
}

void CTroopSpellSupport::LoadSpellEntry(const std::string& name) {
  RunScript(name);
  lua_State* L = nScript::g_pLuaState;
  const CValueLayerScope scope;
  {
    const nScript::RestoreStack guard;
    nScript::CLuaGate::GetGlobal(L, "Spell");
    if (!lua_istable(L, -1)) Fail(name, "нет таблицы Spell");
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) Fail(name, "нет таблицы Spell[" + name + "]");
    // A root of its own: the entry names itself without a parent that could go away first.
    m_pEntry = std::make_unique<lua::CLOTable>(-1, "Spell." + name);
  }
  for (const char* key : {"Begin", "Delete"})
    if (m_pEntry->GetType(key) != LUA_TFUNCTION) Fail(name, std::string(key) + " - не функция");
}

void CTroopSpellSupport::CallSpellEntry(const char* key) {
  if (m_pEntry == nullptr) return;
  const CValueLayerScope scope;
  if (m_pEntry->GetType(key) != LUA_TFUNCTION) return;
  const nScript::RestoreStack guard;
  const std::unique_ptr<lua::CLOLuaFunction> function(m_pEntry->GetFunction(key));
  function->CallWithSelf();
}

nScript::Table CTroopSpellSupport::SpellEntryTable(const char* key) {
  if (m_pEntry == nullptr) return {};
  const CValueLayerScope scope;
  const nScript::RestoreStack guard;
  m_pEntry->Push(key);
  if (!lua_istable(nScript::g_pLuaState, -1)) return {};
  return nScript::Table(-1);
}

void CTroopSpellSupport::ReleaseSpellEntry() {
  if (m_pEntry == nullptr) return;
  const CValueLayerScope scope;
  m_pEntry.reset();
}

bool CTroopSpellSupport::NumberField(const nScript::Table& table, const char* key, double& value) {
  if (table.IsEmpty()) return false;
  const nScript::RestoreStack guard;
  table.PushValue();
  if (!lua_istable(nScript::g_pLuaState, -1)) return false;
  lua_pushstring(nScript::g_pLuaState, key);
  lua_rawget(nScript::g_pLuaState, -2);
  if (lua_type(nScript::g_pLuaState, -1) != LUA_TNUMBER) return false;
  value = lua_tonumber(nScript::g_pLuaState, -1);
  return true;
}

nScript::Table CTroopSpellSupport::SubTable(const nScript::Table& table, const char* key) {
  if (table.IsEmpty() || table.GetType(key) != LUA_TTABLE) return {};
  return table.GetTable(key);
}

nScript::Table CTroopSpellSupport::SubTable(const nScript::Table& table, int index) {
  if (table.IsEmpty() || table.GetType(index) != LUA_TTABLE) return {};
  return table.GetTable(index);
}

CRenderObject3D* CTroopSpellSupport::MeshOf(const nScript::Table& table, const char* key) {
  if (table.IsEmpty() || table.GetType(key) != LUA_TUSERDATA) return nullptr;
  try {
    return dynamic_cast<CRenderObject3D*>(table.GetObject<nScript::iScriptable>(key));
  } catch (const CGameException&) {
    return nullptr;  // a userdata that is no program object
  }
}

void CTroopSpellSupport::Follow(CRenderObject3D* object, CRenderObject3D* followed, const D3DXVECTOR3& offset) {
  if (object == nullptr || followed == nullptr || GetFollowerCount() >= MAX_FOLLOWERS) return;
  m_followers.emplace_back(new Follower(object, followed, offset, GetBattleScene()));
}

void CTroopSpellSupport::StepDown() {
  for (const CRefPtr<Follower>& follower : m_followers) follower->StepDown();
}

// A follower leaves its collector when the last count goes.
void CTroopSpellSupport::ReleaseFollowers() { m_followers.clear(); }

Follower* CTroopSpellSupport::GetFollower(int index) const {
  if (index < 0 || index >= GetFollowerCount()) return nullptr;
  return m_followers[static_cast<std::size_t>(index)].Get();
}

}  // namespace nSpell
