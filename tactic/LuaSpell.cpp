#include "tactic/LuaSpell.h"

#include <charconv>
#include <cmath>

#include "core/GameException.h"
#include "render/iHeightMap.h"
#include "script/Function.h"
#include "script/LuaGate.h"
#include "script/RestoreStack.h"
#include "script/TableGet.h"
#include "script/VM.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

namespace {

// The Type of a script: a number truncated toward zero; anything else, or a number that
// does not fit an int, targets nothing.
int ReadType(const nScript::Table& script) {
  if (script.GetType("Type") != LUA_TNUMBER) return 0;
  const float value = script.GetNumber("Type");
  if (!std::isfinite(value) || std::fabs(value) >= 2147483520.0f) return 0;
  return static_cast<int>(value);
}

// "%.2f" with a decimal point whatever the C locale; a value that is no finite number is
// written as 0 so that the chunk stays valid Lua.
void AppendFixed2(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0.0f;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  out.append(buffer, result.ptr);
}

[[noreturn]] void ThrowSpellError(const std::string& name, const std::string& what) {
  THROW_GAME_EXCEPTION("Заклинание " + name + ": " + what);
}

}  // namespace

LuaSpell::LuaSpell(const nScript::Table& spellTable, const std::string& name) : iSpell(name, spellTable) {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) ThrowSpellError(name, "нет машины скриптов");
  bool haveSpellAct = false;
  {
    const nScript::RestoreStack guard;
    try {
      vm->DoFile(name.c_str());
    } catch (const CGameException& error) {
      ThrowSpellError(name, "не удалось загрузить скрипт " + name + ".lua\n" + error);
    }
    nScript::CLuaGate::GetGlobal(nScript::g_pLuaState, "SpellAct");
    haveSpellAct = lua_istable(nScript::g_pLuaState, -1);
  }
  if (!haveSpellAct) ThrowSpellError(name, "нет таблицы SpellAct");
  const nScript::Table spellAct("SpellAct");
  if (spellAct.GetType(name.c_str()) != LUA_TTABLE) ThrowSpellError(name, "нет таблицы SpellAct[" + name + "]");
  m_ScriptTable = spellAct.GetTable(name.c_str());
  if (!m_ScriptTable.IsFunction("Begin")) ThrowSpellError(name, "Begin - не функция");
  m_nType = ReadType(m_ScriptTable);
  CallIfFunction("PreBegin");
}

LuaSpell::~LuaSpell() noexcept(false) { CallIfFunction("PostEnd"); }

bool LuaSpell::IsSecondClick() const {
  return m_ScriptTable.GetType("isSecondClick") == LUA_TBOOLEAN && m_ScriptTable.GetBool("isSecondClick");
}

void LuaSpell::CallIfFunction(const char* key) {
  if (m_ScriptTable.IsEmpty() || !m_ScriptTable.IsFunction(key)) return;
  m_ScriptTable.GetFunction(key).Call(0);
}

bool LuaSpell::CanTargetCreature(CTacticCreature* creature) {
  if (IsSecondClick()) return false;
  if (m_nType == TYPE_ANY) return true;
  if (creature == nullptr || creature->GetTroop() == nullptr) return false;
  const int side = creature->GetTroop()->GetSide();
  if (m_nType == TYPE_ENEMY) return side == 1;
  if (m_nType == TYPE_OWN) return side == 0;
  return false;
}

bool LuaSpell::CanTargetPoint(float x, float y, float z) {
  if (IsSecondClick()) return true;
  if (m_nType != TYPE_POINT) return false;
  m_fX = x;
  m_fY = y;
  m_fZ = z;
  return true;
}

std::string LuaSpell::FormatGroundInfo(float x, float y, float z) {
  std::string chunk = "SpellGroundInfo = { x = ";
  AppendFixed2(chunk, x);
  chunk += ", y = ";
  AppendFixed2(chunk, y);
  chunk += ", z = ";
  AppendFixed2(chunk, z);
  chunk += " };";
  return chunk;
}

void LuaSpell::Cast() {
  // The spell goes whatever happens below: the caller has already let go of it.
  struct SelfDelete {
    LuaSpell* pSpell;
    ~SelfDelete() noexcept(false) { delete pSpell; }
  } selfDelete{this};
  if (m_nType == TYPE_POINT) {
    // The ground under the point; without a height map the point's own height.
    float height = iHeightMap::GetTerrainHeight(m_fX, m_fZ);
    if (iHeightMap::GetInstance() == nullptr) height = m_fY;
    const std::string chunk = FormatGroundInfo(m_fX, height, m_fZ);
    const nScript::RestoreStack guard;
    nScript::VM::Instance()->DoBuffer(chunk.c_str(), static_cast<int>(chunk.size()), "SpellGroundInfo");
  }
  m_ScriptTable.GetFunction("Begin").Call(0);
}

void LuaSpell::SetHealthBar() { CallIfFunction("SetHealthBar"); }

}  // namespace nSpell
