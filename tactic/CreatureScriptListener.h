#pragma once
// A Lua function listening to a creature's defence event (the creature's Lua methods
// SubscribeDefense and UnsubscribeDefense). The function is bound to the receiver of the
// subscribing call as its self value and is called with self, then the defending creature's
// script object; its results are dropped.
//
// The call is protected: a script error is written to the error log and the raise goes on
// with the next listener, so a faulty battle script cannot break the battle's step.
#include <string>

#include "core/Event.h"
#include "script/Function.h"
#include "tactic/CreatureInfo.h"

class CreatureScriptListener : public nEvent::Event<evCreatureInfo>::iListener {
 public:
  using iListener = nEvent::Event<evCreatureInfo>::iListener;

  CreatureScriptListener(const nScript::Function& function, iListener* next);

  iListener* Clone(iListener* next) const override;
  void OnEvent(evCreatureInfo& info) override;
  // Raw equality of the Lua functions; the self values are not compared.
  bool IsForFunction(const nScript::Function& function) const override;

  // A new listener of the function becomes the first of the event's list.
  static void Subscribe(nEvent::Event<evCreatureInfo>& event, const nScript::Function& function);
  // Unlinks and deletes every script listener of that function (also one subscribed several
  // times); other listeners stay.
  static void Unsubscribe(nEvent::Event<evCreatureInfo>& event, const nScript::Function& function);

  // The text of the last error a listener wrote to the error log ("" when none yet).
  static const std::string& GetLastError() { return s_sLastError; }

  nScript::Function m_Function;

 private:
  static inline std::string s_sLastError;
};
