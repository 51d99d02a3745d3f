#pragma once
// The people (and scripted objects) of one name, in the order they were made, so that a
// script addresses a person by name whatever house it stands in. Lua class "NPCList": the
// commands Enable, Disable, Active and Inactive go to every member with the same arguments;
// the other methods act on the first member only. On an empty list every method does
// nothing and answers nothing (nil).
//
// The list never owns its members: a member that dies takes itself out (CNpc's destructor).
#include <vector>

#include "script/LuaClass.h"
#include "script/iScriptable.h"

class CNpc;

class NPCList : public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<NPCList>* LuaMethods();

  NPCList() = default;
  // NPCList:new(): an empty list.
  explicit NPCList(nScript::TableGet& args);
  ~NPCList() noexcept(false) override = default;

  void Push() override { CLuaClass<NPCList>::Push(this); }

  void Add(CNpc* npc) { m_Members.push_back(npc); }
  // Takes every entry of that member out; nothing when it is not a member.
  void Remove(const CNpc* npc);
  CNpc* First() const { return m_Members.empty() ? nullptr : m_Members.front(); }
  const std::vector<CNpc*>& GetMembers() const { return m_Members; }

  int LuaEnable(nScript::TableGet& args);
  int LuaDisable(nScript::TableGet& args);
  int LuaActive(nScript::TableGet& args);
  int LuaInactive(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaSetRotY(nScript::TableGet& args);
  int LuaGetRotY(nScript::TableGet& args);
  int LuaAction(nScript::TableGet& args);
  int LuaTalk(nScript::TableGet& args);
  int LuaEnabled(nScript::TableGet& args);
  int LuaActived(nScript::TableGet& args);

 private:
  // Calls the member method on every member; a copy of the list is walked, so a member that
  // a command deletes does not disturb the walk.
  int ForEach(int (CNpc::*method)(nScript::TableGet&), nScript::TableGet& args);
  int OnFirst(int (CNpc::*method)(nScript::TableGet&), nScript::TableGet& args);

  std::vector<CNpc*> m_Members;
};

void RegisterNPCListClass();
