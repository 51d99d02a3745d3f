#pragma once
// A contour picture hit only where its texture is not transparent: the alpha byte of every
// texture pixel is kept as a mask, read where the point falls once the picture's size is
// mapped onto the texture's. The mask is built again whenever the texture changes, so it
// always matches the texture it is read for. A texture whose pixels cannot be read as
// A8R8G8B8 leaves the mask empty, and the picture is then hit in its whole rectangle.
// Lua class "ButtonAlpha": the Image method set.
#include "gui/AlphaMask.h"
#include "gui/ButtonContour.h"

namespace nGUI {

class ButtonAlpha : public ButtonContour {
 public:
  using LuaBase = ButtonContour;
  static const ST_LUA_METHOD<ButtonAlpha>* LuaMethods();

  ButtonAlpha(float x, float y, float w, float h, const std::string& texture, const std::string& contourTexture);
  // ButtonAlpha.new: as ButtonContour.new, then the mask.
  explicit ButtonAlpha(nScript::TableGet& args);
  ~ButtonAlpha() noexcept(false) override;

  void Push() override { CLuaClass<ButtonAlpha>::Push(this); }

  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  CTexture* LoadTexture(const std::string& name, int flags) override;

  // The mask of the normal texture (the one shown while the cursor is away).
  void BuildMask();
  // Whether the mask lets the point through (an empty mask does).
  bool MaskHit(const D3DXVECTOR2& point) const;

  CAlphaMask m_Mask;
};

void RegisterButtonAlphaClass();

}  // namespace nGUI
