#pragma once
// The record of the NPCs' mouse events (click, cursor over, cursor out): the NPC concerned.
// Lua listeners receive the NPC as an object of the class CNpc.
#include "core/EventArgs.h"
#include "core/EventInfo.h"

class CNpc;

struct evNPCInfo : public nEvent::iEventInfo {
  explicit evNPCInfo(CNpc* npc) : m_pNpc(npc) {}
  void Push(nEvent::iEventArgs& args) const override;
  CNpc* m_pNpc = nullptr;
};
