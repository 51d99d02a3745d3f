#pragma once
// One drawn part of a control: its text colour, its fill colour, where its picture lies
// in the kit's skin texture and how its text is placed.
#include "gui/DXUTBlendColor.h"
#include "platform/WinTypes.h"

// Text placement inside a rectangle.
enum E_DXUT_TEXT_ALIGN : unsigned { DXUT_ALIGN_LEFT = 0, DXUT_ALIGN_CENTER = 1, DXUT_ALIGN_RIGHT = 2 };

struct CDXUTElement {
  void SetTexture(const RECT& skinRect) { m_rcTexture = skinRect; }
  void SetFont(E_DXUT_TEXT_ALIGN align, D3DCOLOR textColor = 0xFFFFFFFFu) {
    m_eAlign = align;
    m_FontColor.Init(textColor);
  }

  DXUTBlendColor m_FontColor;
  DXUTBlendColor m_TextureColor;
  RECT m_rcTexture{0, 0, 0, 0};  // texels of the skin texture; empty: a flat fill
  E_DXUT_TEXT_ALIGN m_eAlign = DXUT_ALIGN_LEFT;
};
