/*
 * Limits the hits of a contour button to the pixels of its normal texture whose alpha is not 0.
 * The constructors build the mask after both textures are set, and LoadTexture builds it again
 * after each load.
 */
#include "gui/ButtonAlpha.h"

#include "core/Singleton.h"
#include "gui/Cursor.h"

namespace nGUI {

ButtonAlpha::ButtonAlpha(float x, float y, float w, float h, const std::string& texture,
                         const std::string& contourTexture)
    : ButtonContour(x, y, w, h, texture, contourTexture) {
  BuildMask();
}

ButtonAlpha::ButtonAlpha(nScript::TableGet& args) : ButtonContour(ST_DEFER{}) {
  InitContourFromArgs(args);
  BuildMask();
}

ButtonAlpha::~ButtonAlpha() noexcept(false) = default;

CTexture* ButtonAlpha::LoadTexture(const std::string& name, int flags) {
  CTexture* texture = ButtonContour::LoadTexture(name, flags);
  BuildMask();
  return texture;
}

void ButtonAlpha::BuildMask() {
  CTexture* texture = m_pTexture;
  // While the contour texture is the one in use, the mask still comes from the normal texture, so
  // the hit area does not change under the cursor.
  if (m_pNormalTexture && m_pTexture == m_pContourTexture.get()) texture = m_pNormalTexture.get();
  m_Mask.Build(texture);
}

bool ButtonAlpha::MaskHit(const D3DXVECTOR2& point) const {
  return m_Mask.Hit(point.x - GetHitOrigin().x, point.y - GetHitOrigin().y, m_vSize.x, m_vSize.y);
}

bool ButtonAlpha::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  // The base is asked with false, so it cannot set the cursor state for a point that the mask then
  // rejects.
  if (!ButtonContour::HitTest(point, false) || !MaskHit(point)) return false;
  if (setCursor) CSingleton<CCursor>::Instance()->SetState(m_sCursorState);
  return true;
}

const ST_LUA_METHOD<ButtonAlpha>* ButtonAlpha::LuaMethods() {
  static const ST_LUA_METHOD<ButtonAlpha> methods[] = {{nullptr, nullptr}};
  return methods;
}

void RegisterButtonAlphaClass() { CLuaClass<ButtonAlpha>::Register("ButtonAlpha"); }

}  // namespace nGUI
