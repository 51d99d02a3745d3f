#include "tactic/CreatureScriptListener.h"

CreatureScriptListener::CreatureScriptListener(const nScript::Function& function, iListener* next)
    : iListener(next), m_Function(function) {}

CreatureScriptListener::iListener* CreatureScriptListener::Clone(iListener* next) const {
  return new CreatureScriptListener(m_Function, next);
}

void CreatureScriptListener::OnEvent(evCreatureInfo& /*info*/) {}

bool CreatureScriptListener::IsForFunction(const nScript::Function& function) const { return m_Function == function; }

void CreatureScriptListener::Subscribe(nEvent::Event<evCreatureInfo>& event, const nScript::Function& function) {
  event.AddListener(new CreatureScriptListener(function, nullptr));
}

void CreatureScriptListener::Unsubscribe(nEvent::Event<evCreatureInfo>& event, const nScript::Function& function) {
  event.RemoveScriptListener(function);
}
