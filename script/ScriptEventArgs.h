#pragma once
// Puts the values that an event's information record gives on the Lua stack, counted as the
// arguments of a call (nScript::Function::CallWith).
#include "core/EventArgs.h"
#include "script/TableGive.h"

namespace nScript {

class ScriptEventArgs : public nEvent::iEventArgs {
 public:
  void PushNumber(double value) override;
  void PushFloat(float value) override;
  void PushString(std::string_view value) override;
  void PushBool(bool value) override;
  // Exactly one value lands on the stack whatever push does: nil when it pushed nothing,
  // the first of its values when it pushed more.
  void PushThrough(Pusher push, void* object) override;

  const TableGive& GetArgs() const { return m_Args; }

 private:
  TableGive m_Args;
};

}  // namespace nScript
