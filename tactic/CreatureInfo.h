#pragma once
// The information record of a creature's defence event: the creature that was hit. Lua
// listeners receive it as the creature's script object.
//
// A creature raises two events: its attack event (nEvent::NullInfo) at the key frame of a
// blow or cast, and its defence event (this record) at the key frame of a defence, after the
// damage, the rising number and the blood. g_evCreatureDefense follows every creature's
// defence event with the same record.
//
// Program objects listen through Event::Subscribe (an ObjectListener: object and member
// function; the banner that follows its bearer's blows and hits uses this form), Lua
// functions through CreatureScriptListener.
#include "core/Event.h"
#include "core/EventInfo.h"

class CTacticCreature;

class evCreatureInfo : public nEvent::iEventInfo {
 public:
  explicit evCreatureInfo(CTacticCreature* creature = nullptr) : m_pCreature(creature) {}

  // The creature's script object (nil for no creature).
  void Push(nEvent::iEventArgs& args) const override;

  CTacticCreature* m_pCreature;
};

// Raised right after every creature's defence event, with the same record.
extern nEvent::Event<evCreatureInfo> g_evCreatureDefense;
