/*
 * Hands the event's NPC to listeners as a single object argument.
 */
#include "world/evNPCInfo.h"

#include "world/Npc.h"

void evNPCInfo::Push(nEvent::iEventArgs& args) const { args.PushObject(m_pNpc); }
