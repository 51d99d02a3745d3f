/*
 * Defines the shared defence event and hands its creature to script listeners as an object
 * argument.
 */
#include "tactic/CreatureInfo.h"

#include "tactic/TacticCreature.h"

nEvent::Event<evCreatureInfo> g_evCreatureDefense;

void evCreatureInfo::Push(nEvent::iEventArgs& args) const { args.PushObject(m_pCreature); }
