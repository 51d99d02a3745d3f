#pragma once
// A coloured outline: a five-vertex line strip around the unit square, placed and sized by
// the element's 2D transform, drawn with the effect "2dline". It draws whether or not it is
// visible and is never hit. Lua class "Rect": the GUIElement methods.
#include <cstdint>

#include "gui/GUIElement.h"
#include "platform/D3D9Device.h"

namespace nGUI {

class Rect : public iGUIElement {
 public:
  using LuaBase = iGUIElement;
  static const ST_LUA_METHOD<Rect>* LuaMethods();
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  static constexpr UINT STRIDE = 16;

  // colour: 0xAARRGGBB. Joins the current GUI scene's first collector.
  Rect(float x, float y, float w, float h, std::uint32_t colour);
  // Rect.new(x, y, w, h, colour).
  explicit Rect(nScript::TableGet& args);
  ~Rect() noexcept(false) override;
  Rect(const Rect&) = delete;
  Rect& operator=(const Rect&) = delete;

  void Push() override { CLuaClass<Rect>::Push(this); }
  void Render() override;

  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;

 private:
  void Init(float x, float y, float w, float h, std::uint32_t colour);
};

void RegisterRectClass();

}  // namespace nGUI
