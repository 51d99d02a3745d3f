#include "world/AddInfoEventMsg.h"

void AddInfoEventMsg::Push(nEvent::iEventArgs& args) const {
  args.PushString(m_sSceneName);
  // An empty handle reaches Lua as nil.
  const nScript::Table* table = m_Table.IsEmpty() ? nullptr : &m_Table;
  args.PushThrough([](void* object) { static_cast<const nScript::Table*>(object)->PushValue(); },
                   const_cast<nScript::Table*>(table));
}
