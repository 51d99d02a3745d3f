#include "world/NPCCollector.h"

#include <algorithm>

#include "script/LuaGate.h"
#include "script/VM.h"
#include "world/NPCList.h"

NPCCollector::NPCCollector() : m_WorldNPC(nScript::Table::ECreate::New) {
  lua_State* L = nScript::g_pLuaState;
  m_WorldNPC.PushValue();
  nScript::CLuaGate::SetGlobal(L, "WorldNPC");
}

NPCCollector::~NPCCollector() noexcept(false) = default;

void NPCCollector::AddToList(const std::string& name, CNpc* npc) {
  std::unique_ptr<NPCList>& list = m_Lists[name];
  if (!list) list = std::make_unique<NPCList>();
  // The script's entry first: when it fails, the NPC has not joined the list.
  m_WorldNPC.SetObject(name, list.get());
  list->Add(npc);
}

void NPCCollector::RemoveFromList(const std::string& name, const CNpc* npc) {
  const auto found = m_Lists.find(name);
  if (found != m_Lists.end()) found->second->Remove(npc);
}

NPCList* NPCCollector::FindList(const std::string& name) const {
  const auto found = m_Lists.find(name);
  return found != m_Lists.end() ? found->second.get() : nullptr;
}

CNpc* NPCCollector::FindFirst(const std::string& name) const {
  const NPCList* list = FindList(name);
  return list != nullptr ? list->First() : nullptr;
}

bool NPCCollector::Contains(const std::string& name, const CNpc* npc) const {
  const NPCList* list = FindList(name);
  if (list == nullptr || npc == nullptr) return false;
  const std::vector<CNpc*>& members = list->GetMembers();
  return std::find(members.begin(), members.end(), npc) != members.end();
}
