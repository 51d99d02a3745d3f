#include "gui/ButtonContour.h"

#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "gui/LuaArgs.h"

namespace nGUI {

ButtonContour::ButtonContour(float x, float y, float w, float h, const std::string& texture,
                             const std::string& contourTexture)
    : Image(ST_DEFER{}) {
  Init(x, y, w, h, texture, DEFAULT_EFFECT);
  SetContourTexture(contourTexture);
}

// Argument 6 is the contour texture only (the picture keeps the default effect) and argument
// 7 only the self table of the click listener: the button stays in the first collector.
ButtonContour::ButtonContour(nScript::TableGet& args) : Image(ST_DEFER{}) { InitContourFromArgs(args); }

void ButtonContour::InitContourFromArgs(nScript::TableGet& args) {
  InitFromArgs(args, DEFAULT_EFFECT);
  SetContourTexture(StringArg(args, 6, ""));
  AddClickFromArgs(*this, args, 7, 8);
}

ButtonContour::~ButtonContour() noexcept(false) {
  // The render object only borrows one of the two textures, which die with this button.
  if (!m_bTextureOwned) m_pTexture = nullptr;
}

void ButtonContour::SetContourTexture(const std::string& name) {
  if (m_bTextureOwned) {
    m_pNormalTexture.reset(m_pTexture);
    m_bTextureOwned = false;
  }
  m_pContourTexture.reset(name.empty() ? nullptr : new CTexture(name, 0));
  SetTexture(m_pNormalTexture.get());
}

bool ButtonContour::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  if (!InsideRect(point)) return false;
  if (setCursor) CSingleton<CCursor>::Instance()->SetState(m_sCursorState);
  return true;
}

void ButtonContour::OnClick() { iGUIElement::OnClick(); }

void ButtonContour::OnMouseEnter() {
  iGUIElement::OnMouseEnter();
  if (m_pContourTexture) SetTexture(m_pContourTexture.get());
}

void ButtonContour::OnMouseLeave() {
  iGUIElement::OnMouseLeave();
  if (m_pContourTexture) SetTexture(m_pNormalTexture.get());
}

const ST_LUA_METHOD<ButtonContour>* ButtonContour::LuaMethods() {
  static const ST_LUA_METHOD<ButtonContour> methods[] = {{nullptr, nullptr}};
  return methods;
}

void RegisterButtonContourClass() { CLuaClass<ButtonContour>::Register("ButtonContour"); }

}  // namespace nGUI
