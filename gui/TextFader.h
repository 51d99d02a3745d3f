#pragma once
// Fades a text string out: after a delay of fixed steps its alpha falls evenly to 0 over a
// number of fixed steps. The idle fader does nothing. The string is not owned.
#include "core/UpdateObject.h"

class CRenderString;

class TextFader : public CUpdateObject {
 public:
  enum E_STATE { IDLE = 0, WAITING = 1, FADING = 2 };

  TextFader() = default;
  // count: at least one step.
  TextFader(CRenderString* string, int delay, int count);

  void FixedUpdate() override;

  CRenderString* m_pString = nullptr;
  int m_nDelay = 0;
  int m_nCount = 0;
  float m_fStep = 0.0f;
  int m_nState = IDLE;
};
