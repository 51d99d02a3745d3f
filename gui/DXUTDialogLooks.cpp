// The dialog's default looks of its controls.
#include "gui/DXUTDialog.h"
#include "gui/DXUTSkinLayout.h"

namespace {

RECT Texels(const nDXUTSkin::ST_SKIN_RECT& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// A skinned part: the picture untinted, dimmed when disabled, gone when hidden.
void Skin(CDXUTElement& element, const nDXUTSkin::ST_SKIN_RECT& rect) {
  element.SetTexture(Texels(rect));
  element.m_TextureColor.Init(0xFFFFFFFFu, 0xC8808080u, 0u);
}

// A flat part of one colour; disabled, the grey of a dimmed picture unless told otherwise.
void Flat(CDXUTElement& element, D3DCOLOR color, D3DCOLOR disabled = 0xC8808080u) {
  element.SetTexture(RECT{0, 0, 0, 0});
  element.m_TextureColor.Init(color, disabled, 0u);
}

}  // namespace

void CDXUTDialog::ApplyDefaultLooks(CDXUTControl& control) {
  std::vector<CDXUTElement>& elements = control.m_Elements;
  switch (control.GetType()) {
    case DXUT_CONTROL_STATIC:
      elements[0].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      break;
    case DXUT_CONTROL_BUTTON:
      Skin(elements[0], nDXUTSkin::BUTTON);
      elements[0].SetFont(DXUT_ALIGN_CENTER, 0xFFFFFFFFu);
      break;
    case DXUT_CONTROL_CHECKBOX:
      Skin(elements[0], nDXUTSkin::CHECK_BOX);
      Skin(elements[1], nDXUTSkin::CHECK_MARK);
      elements[0].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      break;
    case DXUT_CONTROL_RADIOBUTTON:
      Skin(elements[0], nDXUTSkin::RADIO_BOX);
      Skin(elements[1], nDXUTSkin::RADIO_DOT);
      elements[0].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      break;
    case DXUT_CONTROL_COMBOBOX:
      Skin(elements[0], nDXUTSkin::FIELD);
      elements[0].SetFont(DXUT_ALIGN_LEFT, 0xFF000000u);
      Skin(elements[1], nDXUTSkin::DROP_BUTTON);
      Skin(elements[2], nDXUTSkin::DROP_LIST);
      elements[2].SetFont(DXUT_ALIGN_LEFT, 0xFF000000u);
      Flat(elements[3], 0xFF3050A0u);
      elements[3].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      break;
    case DXUT_CONTROL_EDITBOX:
      // Disabled, the field dims to a dark grey, as a dimmed dark picture would: the
      // disabled text's light grey stays readable on it.
      Flat(elements[0], 0xFF202020u, 0xC8404040u);
      elements[0].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      Flat(elements[1], 0xFFA0A0A0u);
      Flat(elements[2], 0xFFFFFFFFu);
      break;
    case DXUT_CONTROL_LISTBOX:
      Flat(elements[0], 0xE0202020u);
      elements[0].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      Flat(elements[1], 0xFF3050A0u);
      elements[1].SetFont(DXUT_ALIGN_LEFT, 0xFFFFFFFFu);
      break;
    default:
      break;
  }
}
