#pragma once
// The talker's information message: a GUI screen to open over the world map and the Lua
// table it is loaded with. Lua listeners receive the two values, name and table.
#include <string>

#include "core/EventArgs.h"
#include "core/EventInfo.h"
#include "script/Table.h"

struct AddInfoEventMsg : public nEvent::iEventInfo {
  AddInfoEventMsg(std::string sceneName, nScript::Table table) : m_sSceneName(std::move(sceneName)), m_Table(std::move(table)) {}
  // The event base's destructor may not throw; releasing the table's reference does not.
  ~AddInfoEventMsg() noexcept override {}
  void Push(nEvent::iEventArgs& args) const override;
  std::string m_sSceneName;
  nScript::Table m_Table;
};
