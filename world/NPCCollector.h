#pragma once
// The NPC lists by name. Made on first use; its making sets the Lua global WorldNPC, a table
// from a name to that name's NPCList, so that scripts reach every person of a name at once.
// The world level kills it at teardown, after its people.
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "script/Table.h"

class CNpc;
class NPCList;

class NPCCollector : public CSingleton<NPCCollector> {
 public:
  NPCCollector();
  ~NPCCollector() noexcept(false) override;

  // Appends the NPC to the list of that name (made on first use); WorldNPC[name] is the list.
  void AddToList(const std::string& name, CNpc* npc);
  // Takes the NPC out of the list of that name (a dying NPC); the list stays, perhaps empty.
  void RemoveFromList(const std::string& name, const CNpc* npc);
  // The first NPC of the named list; null for no list or an empty one.
  CNpc* FindFirst(const std::string& name) const;
  NPCList* FindList(const std::string& name) const;
  // Whether the NPC is (still) a member of the named list.
  bool Contains(const std::string& name, const CNpc* npc) const;

 private:
  std::unordered_map<std::string, std::unique_ptr<NPCList>> m_Lists;
  nScript::Table m_WorldNPC;
};
