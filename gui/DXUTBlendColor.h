#pragma once
// The colour of one part of a control in each of the control's states. Init gives the
// normal, disabled and hidden colours (the others take the normal one); Blend moves the
// current colour to the state's colour.
#include "platform/D3D9Types.h"

// The states a control is drawn in.
enum E_DXUT_CONTROL_STATE : unsigned {
  DXUT_STATE_NORMAL = 0,
  DXUT_STATE_DISABLED,
  DXUT_STATE_HIDDEN,
  DXUT_STATE_FOCUS,
  DXUT_STATE_MOUSEOVER,
  DXUT_STATE_PRESSED,
  MAX_CONTROL_STATES
};

struct DXUTBlendColor {
  void Init(D3DCOLOR normal, D3DCOLOR disabled = 0xC8808080u, D3DCOLOR hidden = 0u);
  // The current colour becomes the state's colour at once (the kit draws no fades, so a
  // drawn frame always shows the state it is in).
  void Blend(unsigned state);

  D3DCOLOR m_States[MAX_CONTROL_STATES] = {};
  D3DCOLOR m_Current = 0;
};
