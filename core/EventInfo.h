#pragma once
// The base of every event's information record (the T of nEvent::Event<T>).
#include "core/EventArgs.h"

namespace nEvent {

class iEventInfo {
 public:
  virtual ~iEventInfo() = default;
  // Gives the record's values, in order, as the arguments of a listener that takes them
  // as values (a Lua function).
  virtual void Push(iEventArgs& args) const = 0;
};

}  // namespace nEvent
