/*
 * Keeps a colour table by state; the current colour starts as the hidden one, and an out-of-range
 * state counts as normal.
 */
#include "gui/DXUTBlendColor.h"

void DXUTBlendColor::Init(D3DCOLOR normal, D3DCOLOR disabled, D3DCOLOR hidden) {
  for (D3DCOLOR& state : m_States) state = normal;
  m_States[DXUT_STATE_DISABLED] = disabled;
  m_States[DXUT_STATE_HIDDEN] = hidden;
  m_Current = hidden;
}

void DXUTBlendColor::Blend(unsigned state) { m_Current = m_States[state < MAX_CONTROL_STATES ? state : 0]; }
