#pragma once
// The information record of a key event: the key code, given as one number.
#include <cstdint>

#include "core/EventInfo.h"

class evKeyInfo : public nEvent::iEventInfo {
 public:
  explicit evKeyInfo(std::uint8_t key = 0) : m_nKey(key) {}
  void Push(nEvent::iEventArgs& args) const override { args.PushNumber(m_nKey); }

  std::uint8_t m_nKey;
};
