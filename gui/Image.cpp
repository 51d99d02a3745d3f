#include "gui/Image.h"

#include "gui/LuaArgs.h"
#include "gui/TopLayer.h"
#include "render/Effect.h"
#include "script/TableGive.h"

namespace nGUI {

Image::Image(float x, float y, float w, float h, const std::string& texture, const std::string& effect)
    : Image(ST_DEFER{}) {
  Init(x, y, w, h, texture, effect);
}

Image::Image(ST_DEFER) : iGUIElement() { m_pQuad = std::make_unique<CUnitQuad>("Image", 131, 132); }

Image::Image(nScript::TableGet& args) : Image(ST_DEFER{}) {
  InitFromArgs(args, StringArg(args, 6, DEFAULT_EFFECT));
  if (HasArg(args, 7) && static_cast<bool>(args[7])) MoveToTopLayer(this);
}

Image::~Image() noexcept(false) = default;

void Image::InitFromArgs(nScript::TableGet& args, const std::string& effect) {
  const float x = RequireNumber(args, 1), y = RequireNumber(args, 2);
  const float w = NumberArg(args, 3, 0.0f), h = NumberArg(args, 4, 0.0f);
  Init(x, y, w, h, RequireString(args, 5), effect);
}

void Image::Init(float x, float y, float w, float h, const std::string& texture, const std::string& effect) {
  LoadEffect(effect, false);
  // An empty name stands for no texture (and a size that must then be given).
  if (!texture.empty()) LoadTexture(texture, 0);
  SetPosition(x, y);
  SetSize(m_pQuad->ResolveWidth(w), m_pQuad->ResolveHeight(h));
  UpdateNow();
}

CTexture* Image::LoadTexture(const std::string& name, int flags) {
  CTexture* texture = iGUIElement::LoadTexture(name, flags);
  m_sTextureName = name;
  m_pQuad->UpdateTextureSize(m_pTexture);
  return texture;
}

void Image::SetTexture(CTexture* texture) {
  iGUIElement::SetTexture(texture);
  m_pQuad->UpdateTextureSize(m_pTexture);
}

void Image::Render() {
  if (!IsVisible()) return;
  SetWorldTransform();
  m_pQuad->Draw(m_pEffect, m_pTexture);
}

bool Image::InsideRect(const D3DXVECTOR2& point) const {
  const float dx = point.x - GetHitOrigin().x, dy = point.y - GetHitOrigin().y;
  return dx >= 0.0f && dx < m_vSize.x && dy >= 0.0f && dy < m_vSize.y;
}

bool Image::HitTest(const D3DXVECTOR2& point, bool /*setCursor*/) { return InsideRect(point); }

Image* Image::CopyForDrag() {
  return new Image(m_vPosition.x, m_vPosition.y, 0.0f, 0.0f, m_sTextureName,
                   m_pEffect != nullptr ? m_pEffect->GetName() : std::string(DEFAULT_EFFECT));
}

int Image::SetPos(nScript::TableGet& args) {
  SetPosition(RequireNumber(args, 1), RequireNumber(args, 2));
  return 0;
}

int Image::SetScl(nScript::TableGet& args) {
  SetSize(RequireNumber(args, 1), RequireNumber(args, 2));
  return 0;
}

int Image::LuaSetImage(nScript::TableGet& args) {
  LoadTexture(RequireString(args, 1), 0);
  return 0;
}

int Image::LuaSetEffect(nScript::TableGet& args) {
  LoadEffect(RequireString(args, 1), false);
  return 0;
}

int Image::LuaSetPosX(nScript::TableGet& args) {
  SetPositionX(RequireNumber(args, 1));
  return 0;
}

int Image::LuaSetPosY(nScript::TableGet& args) {
  SetPositionY(RequireNumber(args, 1));
  return 0;
}

const ST_LUA_METHOD<Image>* Image::LuaMethods() {
  static const ST_LUA_METHOD<Image> methods[] = {{"SetImage", &Image::LuaSetImage},
                                                 {"SetEffect", &Image::LuaSetEffect},
                                                 {"SetPos", &Image::SetPos},
                                                 {"SetPosX", &Image::LuaSetPosX},
                                                 {"SetPosY", &Image::LuaSetPosY},
                                                 {"SetScl", &Image::SetScl},
                                                 {nullptr, nullptr}};
  return methods;
}

void RegisterImageClass() { CLuaClass<Image>::Register("Image"); }

}  // namespace nGUI
