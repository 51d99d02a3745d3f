#pragma once
// The information record of an event that carries no data.
#include "core/EventInfo.h"

namespace nEvent {

class NullInfo : public iEventInfo {
 public:
  void Push(iEventArgs& /*args*/) const override {}
};

}  // namespace nEvent
