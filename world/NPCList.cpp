#include "world/NPCList.h"

#include <algorithm>

#include "world/Npc.h"

NPCList::NPCList(nScript::TableGet& /*args*/) {}

const ST_LUA_METHOD<NPCList>* NPCList::LuaMethods() {
  static const ST_LUA_METHOD<NPCList> methods[] = {
      {"Enable", &NPCList::LuaEnable},     {"Disable", &NPCList::LuaDisable}, {"Active", &NPCList::LuaActive},
      {"Inactive", &NPCList::LuaInactive}, {"SetPos", &NPCList::LuaSetPos},   {"GetPos", &NPCList::LuaGetPos},
      {"SetRotY", &NPCList::LuaSetRotY},   {"GetRotY", &NPCList::LuaGetRotY}, {"Action", &NPCList::LuaAction},
      {"Talk", &NPCList::LuaTalk},         {"Enabled", &NPCList::LuaEnabled}, {"Actived", &NPCList::LuaActived},
      {nullptr, nullptr},
  };
  return methods;
}

void NPCList::Remove(const CNpc* npc) {
  m_Members.erase(std::remove(m_Members.begin(), m_Members.end(), npc), m_Members.end());
}

int NPCList::ForEach(int (CNpc::*method)(nScript::TableGet&), nScript::TableGet& args) {
  const std::vector<CNpc*> members = m_Members;
  for (CNpc* npc : members) {
    // A member deleted by an earlier member's command has left the list.
    if (std::find(m_Members.begin(), m_Members.end(), npc) == m_Members.end()) continue;
    (npc->*method)(args);
  }
  return 0;
}

int NPCList::OnFirst(int (CNpc::*method)(nScript::TableGet&), nScript::TableGet& args) {
  CNpc* first = First();
  return first != nullptr ? (first->*method)(args) : 0;
}

int NPCList::LuaEnable(nScript::TableGet& args) { return ForEach(&CNpc::LuaEnable, args); }
int NPCList::LuaDisable(nScript::TableGet& args) { return ForEach(&CNpc::LuaDisable, args); }
int NPCList::LuaActive(nScript::TableGet& args) { return ForEach(&CNpc::LuaActive, args); }
int NPCList::LuaInactive(nScript::TableGet& args) { return ForEach(&CNpc::LuaInactive, args); }
int NPCList::LuaSetPos(nScript::TableGet& args) { return OnFirst(&CNpc::LuaSetPos, args); }
int NPCList::LuaGetPos(nScript::TableGet& args) { return OnFirst(&CNpc::LuaGetPos, args); }
int NPCList::LuaSetRotY(nScript::TableGet& args) { return OnFirst(&CNpc::LuaSetRotY, args); }
int NPCList::LuaGetRotY(nScript::TableGet& args) { return OnFirst(&CNpc::LuaGetRotY, args); }
int NPCList::LuaAction(nScript::TableGet& args) { return OnFirst(&CNpc::LuaAction, args); }
int NPCList::LuaTalk(nScript::TableGet& args) { return OnFirst(&CNpc::LuaTalk, args); }
int NPCList::LuaEnabled(nScript::TableGet& args) { return OnFirst(&CNpc::LuaEnabled, args); }
int NPCList::LuaActived(nScript::TableGet& args) { return OnFirst(&CNpc::LuaActived, args); }

void RegisterNPCListClass() { CLuaClass<NPCList>::Register("NPCList"); }
