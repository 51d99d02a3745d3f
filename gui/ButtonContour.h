#pragma once
// A picture that swaps to a second texture (its contour) while the cursor is over it, and
// sets the cursor state of the element when it is hit. With an empty contour name the
// picture keeps its normal texture under the cursor. Lua class "ButtonContour": the Image
// method set.
#include <memory>
#include <string>

#include "gui/Image.h"
#include "render/Texture.h"

namespace nGUI {

class ButtonContour : public Image {
 public:
  using LuaBase = Image;
  static const ST_LUA_METHOD<ButtonContour>* LuaMethods();

  // Effect "Default2DAlpha".
  ButtonContour(float x, float y, float w, float h, const std::string& texture, const std::string& contourTexture);
  // ButtonContour.new(x, y, [w], [h], texture, contourTexture, [table], [function]).
  explicit ButtonContour(nScript::TableGet& args);
  ~ButtonContour() noexcept(false) override;

  void Push() override { CLuaClass<ButtonContour>::Push(this); }

  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  void OnClick() override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  // Keeps the current texture as the normal one and loads the contour texture (none for
  // an empty name).
  void SetContourTexture(const std::string& name);

  std::unique_ptr<CTexture> m_pNormalTexture;
  std::unique_ptr<CTexture> m_pContourTexture;

 protected:
  explicit ButtonContour(ST_DEFER tag) : Image(tag) {}
  void InitContourFromArgs(nScript::TableGet& args);
};

void RegisterButtonContourClass();

}  // namespace nGUI
