#pragma once
// A textured screen rectangle: the unit quad placed and sized by the element's 2D transform,
// showing the element's texture through its effect ("Default2DAlpha" unless told otherwise).
// A zero width or height at construction stands for the texture's own width or height. It
// is hit inside its rectangle (left and top edges in, right and bottom edges out) and never
// changes the cursor. Lua class "Image": the GUIElement methods, then SetImage, SetEffect,
// SetPos, SetPosX, SetPosY and SetScl.
#include <memory>
#include <string>

#include "gui/GUIElement.h"
#include "render/UnitQuad.h"

namespace nGUI {

class Image : public iGUIElement {
 public:
  using LuaBase = iGUIElement;
  static const ST_LUA_METHOD<Image>* LuaMethods();
  static constexpr const char* DEFAULT_EFFECT = "Default2DAlpha";

  // Joins the current GUI scene's first collector.
  Image(float x, float y, float w, float h, const std::string& texture, const std::string& effect);
  // Image.new(x, y, [w], [h], texture, [effect], [onTop]).
  explicit Image(nScript::TableGet& args);
  ~Image() noexcept(false) override;

  void Push() override { CLuaClass<Image>::Push(this); }

  // When visible: the quad with the texture's current frame, one strip per effect pass.
  void Render() override;
  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  CTexture* LoadTexture(const std::string& name, int flags) override;
  void SetTexture(CTexture* texture) override;

  // SetPos(x, y) and SetScl(w, h); each returns the number of Lua results (0).
  virtual int SetPos(nScript::TableGet& args);
  virtual int SetScl(nScript::TableGet& args);
  int LuaSetImage(nScript::TableGet& args);
  int LuaSetEffect(nScript::TableGet& args);
  int LuaSetPosX(nScript::TableGet& args);
  int LuaSetPosY(nScript::TableGet& args);

  // A new picture with the same texture, effect and position, sized to the texture (it
  // joins the current scene like any element). Used when the picture is dragged.
  Image* CopyForDrag();

  // The rectangle test against the hit origin.
  bool InsideRect(const D3DXVECTOR2& point) const;
  float GetTextureWidth() const { return m_pQuad->m_fTextureWidth; }
  float GetTextureHeight() const { return m_pQuad->m_fTextureHeight; }
  const std::string& GetTextureName() const { return m_sTextureName; }

 protected:
  // For the script constructors of the subclasses: the element joins the scene, nothing
  // else is set up until Init.
  struct ST_DEFER {};
  explicit Image(ST_DEFER);
  void Init(float x, float y, float w, float h, const std::string& texture, const std::string& effect);
  // Reads x, y, w, h, texture of Image.new (arguments 1 to 5).
  void InitFromArgs(nScript::TableGet& args, const std::string& effect);

  std::unique_ptr<CUnitQuad> m_pQuad;
  std::string m_sTextureName;
};

// Registers the Lua class "Image" (the engine's class list calls it).
void RegisterImageClass();

}  // namespace nGUI
