#pragma once
// The information record of a mouse movement: dx, dy and the wheel, given as three numbers
// in this order.
#include "core/EventInfo.h"

class evMoveInfo : public nEvent::iEventInfo {
 public:
  evMoveInfo(float dx = 0.0f, float dy = 0.0f, float dwheel = 0.0f) : m_fDX(dx), m_fDY(dy), m_fDWheel(dwheel) {}
  void Push(nEvent::iEventArgs& args) const override {
    args.PushFloat(m_fDX);
    args.PushFloat(m_fDY);
    args.PushFloat(m_fDWheel);
  }

  float m_fDX;
  float m_fDY;
  float m_fDWheel;
};
