// The Lua face of the NPCs: the methods of the class "CNpc" (and the three that NPCList
// hands to its members).
#include "core/GameException.h"
#include "script/VM.h"
#include "world/FiniteArgument.h"
#include "world/Npc.h"

const ST_LUA_METHOD<CNpc>* CNpc::LuaMethods() {
  static const ST_LUA_METHOD<CNpc> methods[] = {
      {"Enable", &CNpc::LuaEnable},   {"Disable", &CNpc::LuaDisable}, {"SetPos", &CNpc::LuaSetPos},
      {"GetPos", &CNpc::LuaGetPos},   {"SetRotY", &CNpc::LuaSetRotY}, {"GetRotY", &CNpc::LuaGetRotY},
      {"Action", &CNpc::LuaAction},   {"Talk", &CNpc::LuaTalk},       {"Enabled", &CNpc::LuaEnabled},
      {"CheckActive", &CNpc::LuaCheckActive}, {nullptr, nullptr},
  };
  return methods;
}

int CNpc::LuaEnable(nScript::TableGet& /*args*/) {
  Enable();
  return 0;
}

int CNpc::LuaDisable(nScript::TableGet& args) {
  const bool given = lua_type(nScript::g_pLuaState, args.StackIndex(1)) == LUA_TNUMBER;
  Disable(given ? static_cast<float>(args[1]) : static_cast<float>(DEFAULT_FADE_STEPS));
  return 0;
}

int CNpc::LuaSetPos(nScript::TableGet& args) {
  FiniteArgument(args, 1, "CNpc:SetPos");
  FiniteArgument(args, 2, "CNpc:SetPos");
  // A height given as a number must be finite too (one that is not a number means the ground).
  if (args.m_nCount >= 3 && lua_type(nScript::g_pLuaState, args.StackIndex(3)) == LUA_TNUMBER)
    FiniteArgument(args, 3, "CNpc:SetPos");
  SetPos(args);
  return 0;
}

int CNpc::LuaGetPos(nScript::TableGet& /*args*/) { return GetPos(); }

int CNpc::LuaSetRotY(nScript::TableGet& args) {
  m_vRotation.y = FiniteArgument(args, 1, "CNpc:SetRotY");
  m_bRotationDirty = true;
  return 0;
}

int CNpc::LuaGetRotY(nScript::TableGet& /*args*/) {
  lua_pushnumber(nScript::g_pLuaState, m_vRotation.y);
  return 1;
}

int CNpc::LuaAction(nScript::TableGet& /*args*/) {
  Action();
  return 0;
}

int CNpc::LuaTalk(nScript::TableGet& /*args*/) {
  Talk();
  return 0;
}

int CNpc::LuaEnabled(nScript::TableGet& /*args*/) {
  lua_pushboolean(nScript::g_pLuaState, Enabled() ? 1 : 0);
  return 1;
}

int CNpc::LuaCheckActive(nScript::TableGet& /*args*/) {
  UpdateActive();
  return 0;
}

int CNpc::LuaActive(nScript::TableGet& args) {
  Active(args);
  return 0;
}

int CNpc::LuaInactive(nScript::TableGet& args) {
  Inactive(args);
  return 0;
}

int CNpc::LuaActived(nScript::TableGet& args) {
  lua_pushboolean(nScript::g_pLuaState, Actived(args) ? 1 : 0);
  return 1;
}

void RegisterNpcClass() { CLuaClass<CNpc>::Register("CNpc"); }
