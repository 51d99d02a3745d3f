// Serializator: the list of saved objects, the Lua object, filling Serialize, the thumbnail
// and the restore steps. Writing and reading the files: SerializatorFiles.cpp.
#include "script/Serializator.h"

#include <algorithm>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/SafeFile.h"
#include "script/LuaClass.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/LuaStackGuard.h"
#include "script/SaveName.h"
#include "script/SavePicture.h"
#include "script/ScriptHost.h"
#include "script/Serializable.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "script/ScriptLimits.h"

namespace {

// Pushes the global table of that name; throws the handles' message when it is not a table.
void PushGlobalTable(lua_State* L, const char* name) {
  nScript::CLuaGate::GetGlobal(L, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION(std::string(".") + name + " - не Lua-таблица.");
  }
}

// tableName:method(serialize), unprotected, no results. A missing table or function throws.
void CallTableMethod(const char* tableName, const char* method, const nScript::Table& serialize) {
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  PushGlobalTable(L, tableName);
  nScript::CLuaGate::GetField(L, -1, method);
  if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION(std::string(".") + method + " - не Lua-функция.");
  lua_pushvalue(L, -2);
  serialize.PushValue();
  const nScript::CScriptCall scriptCall;
  nScript::CLuaGate::Call(L, 2, 0);
}

}  // namespace

Serializator::Serializator() { s_pInstance = this; }

Serializator::~Serializator() noexcept(false) {
  if (s_pInstance == this) s_pInstance = nullptr;
}

void Serializator::Register(Serializable* object) { m_Objects.push_back(object); }

void Serializator::Unregister(Serializable* object) {
  m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
}

std::string Serializator::SaveFolder() { return CSingleton<CConfig>::Instance()->m_sExeDir + "Saves/"; }

void Serializator::Serialize() {
  nScript::Table serialize("Serialize");
  // A copy: an object that leaves the list while the others save must not break the walk.
  const std::vector<Serializable*> objects = m_Objects;
  for (Serializable* object : objects) object->Save(serialize);
  CallTableMethod("SerializeTables", "Save", serialize);
}

void Serializator::MakeThumbnail() {
  m_Thumbnail.clear();
  m_bThumbnailPending = false;
  const nScript::Table config("Config");
  const float width = config.GetNumber("SaveWidth");
  const float height = config.GetNumber("SaveHeight");
  // Script values: checked before they size a render target, and held to the picture the
  // save and load screens show (script/SavePicture.h).
  constexpr float MAX_WIDTH = nScript::MAX_SAVE_PICTURE_WIDTH + 1.0f, MAX_HEIGHT = nScript::MAX_SAVE_PICTURE_HEIGHT + 1.0f;
  if (!(width >= 1.0f && width < MAX_WIDTH && height >= 1.0f && height < MAX_HEIGHT)) {
    THROW_GAME_EXCEPTION("Config.SaveWidth must be from 1 to " + std::to_string(nScript::MAX_SAVE_PICTURE_WIDTH) +
                         " and Config.SaveHeight from 1 to " + std::to_string(nScript::MAX_SAVE_PICTURE_HEIGHT));
  }
  std::string jpeg;
  if (CHostSlot<IScriptHost>::Get().MakeThumbnail(static_cast<int>(width), static_cast<int>(height), &jpeg)) {
    m_Thumbnail = std::move(jpeg);
    m_bThumbnailPending = true;
  }
}

void Serializator::CheckTable(nScript::Table& serialize) {
  const std::vector<Serializable*> objects = m_Objects;
  for (Serializable* object : objects) object->Check(serialize);
  // SerializeTables:Check(serialize), protected, when the scripts have one: it raises an
  // error when one of their parts refuses the table.
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  PushGlobalTable(L, "SerializeTables");
  nScript::CLuaGate::GetField(L, -1, "Check");
  if (!lua_isfunction(L, -1)) return;
  lua_pushvalue(L, -2);
  serialize.PushValue();
  if (CLuaGuard::ProtectedCall(L, 2, 0, 0) != 0) {
    const char* text = lua_tostring(L, -1);
    THROW_GAME_EXCEPTION(std::string("SerializeTables:Check: ") + (text != nullptr ? text : "refused"));
  }
}

void Serializator::Restore(nScript::Table& serialize) {
  CallTableMethod("SerializeTables", "Load", serialize);
  const std::vector<Serializable*> objects = m_Objects;
  for (Serializable* object : objects) object->Load(serialize);

  const std::string attacker =
      serialize.GetType("ArmyWhoAttackName") == LUA_TSTRING ? serialize.GetString("ArmyWhoAttackName") : "";
  CHostSlot<IScriptHost>::Get().SetAttackingArmyName(attacker);

  lua_State* L = nScript::g_pLuaState;
  {
    lua::CLuaStackGuard guard(L);
    serialize.PushValue();
    nScript::CLuaGate::GetField(L, -1, "fightWithArmy");
    PushGlobalTable(L, "Actions");
    if (lua_istable(L, -2)) {
      // Actions:DoAction("Fight With Army", f.armyName, f.selfHero is true, true)
      nScript::CLuaGate::GetField(L, -1, "DoAction");
      if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION(".DoAction - не Lua-функция.");
      lua_pushvalue(L, -2);
      lua_pushstring(L, "Fight With Army");
      nScript::CLuaGate::GetField(L, -5, "armyName");
      nScript::CLuaGate::GetField(L, -6, "selfHero");
      lua_pushboolean(L, lua_toboolean(L, -1));
      lua_remove(L, -2);
      lua_pushboolean(L, 1);
      const nScript::CScriptCall scriptCall;
      nScript::CLuaGate::Call(L, 5, 0);
    } else {
      lua_pushboolean(L, 0);
      nScript::CLuaGate::SetField(L, -2, "selfHero");
    }
  }
  serialize.SetNil("fightWithArmy");
}

void Serializator::LoadPending() {
  nScript::Table serialize("Serialize");
  CheckTable(serialize);
  Restore(serialize);
  CHostSlot<IScriptHost>::Get().ClearMessages();
}

// --- Lua ---------------------------------------------------------------------------------------

const ST_LUA_METHOD<Serializator>* Serializator::LuaMethods() {
  static const ST_LUA_METHOD<Serializator> methods[] = {
      {"Save", &Serializator::LuaSave},
      {"Load", &Serializator::LuaLoad},
      {"WriteText", &Serializator::LuaWriteText},
      {nullptr, nullptr},
  };
  return methods;
}

void Serializator::Push() { CLuaClass<Serializator>::Push(this); }

void Serializator::RegisterLua() {
  if (nScript::g_pLuaState == nullptr) return;
  CLuaClass<Serializator>::RegisterObject("Serializator", this);
}

int Serializator::LuaSave(nScript::TableGet& args) {
  Save(args.GetString(1));
  return 0;
}

int Serializator::LuaLoad(nScript::TableGet& args) {
  Load(args.GetString(1));
  return 0;
}

int Serializator::LuaWriteText(nScript::TableGet& args) {
  const std::string path = args.GetString(1);
  const std::string text = args.GetString(2);
  if (m_sTextPath.empty() || path != m_sTextPath) {
    THROW_GAME_EXCEPTION("Serializator:WriteText пишет только текст идущего сохранения, а не '" + path + "'");
  }
  std::string error;
  if (!WriteFreshFile(path, text, false, &error)) THROW_GAME_EXCEPTION(error);
  return 0;
}
