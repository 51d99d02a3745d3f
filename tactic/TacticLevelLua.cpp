// The Lua class "GUISceneClass" of the tactical level and the global Kill (see TacticLevel.h).
#include "script/LuaClass.h"
#include "tactic/TacticLevel.h"

#include "gui/GUIScene.h"

void CTacticLevel::Push() { CLuaClass<CTacticLevel>::Push(this); }

const ST_LUA_METHOD<CTacticLevel>* CTacticLevel::LuaMethods() {
  static const ST_LUA_METHOD<CTacticLevel> methods[] = {{"VictoryCurrentBattle", &CTacticLevel::LuaVictoryCurrentBattle},
                                                        {"WaitMove", &CTacticLevel::LuaWaitMove},
                                                        {"NextTroop", &CTacticLevel::LuaNextTroop},
                                                        {"ClearInput", &CTacticLevel::LuaClearInput},
                                                        {"OnOpenSpellBook", &CTacticLevel::LuaOnOpenSpellBook},
                                                        {"OnOpenGameMenu", &CTacticLevel::LuaOnOpenGameMenu},
                                                        {"GetDeadTroops", &CTacticLevel::LuaGetDeadTroops},
                                                        {"SetCurrent", &CTacticLevel::LuaSetCurrent},
                                                        {"RessurectTroop", &CTacticLevel::LuaRessurectTroop},
                                                        {nullptr, nullptr}};
  return methods;
}

void CTacticLevel::RegisterLuaClass() { CLuaClass<CTacticLevel>::Register("GUISceneClass"); }
void CTacticLevel::RegisterKill() {}

int CTacticLevel::LuaVictoryCurrentBattle(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaWaitMove(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaNextTroop(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaClearInput(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaOnOpenSpellBook(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaOnOpenGameMenu(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaGetDeadTroops(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaSetCurrent(nScript::TableGet& /*args*/) { return 0; }
int CTacticLevel::LuaRessurectTroop(nScript::TableGet& /*args*/) { return 0; }
