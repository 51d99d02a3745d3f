#include "tactic/CreatureInfo.h"

nEvent::Event<evCreatureInfo> g_evCreatureDefense;

void evCreatureInfo::Push(nEvent::iEventArgs& args) const { args.PushThrough(nullptr, nullptr); }
