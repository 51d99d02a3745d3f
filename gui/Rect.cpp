#include "gui/Rect.h"

#include <cmath>
#include <cstring>

#include "core/GameErrors.h"
#include "core/TruncateToInt.h"
#include "gui/LuaArgs.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"

namespace nGUI {

namespace {

struct ST_LINE_VERTEX {
  float x, y, z;
  DWORD colour;
};
static_assert(sizeof(ST_LINE_VERTEX) == Rect::STRIDE);

}  // namespace

Rect::Rect(float x, float y, float w, float h, std::uint32_t colour) { Init(x, y, w, h, colour); }

Rect::Rect(nScript::TableGet& args) : iGUIElement() {
  const float x = RequireNumber(args, 1), y = RequireNumber(args, 2);
  const float w = RequireNumber(args, 3), h = RequireNumber(args, 4);
  RequireNumber(args, 5);
  Init(x, y, w, h, WrapToUInt32(lua_tonumber(nScript::g_pLuaState, args.StackIndex(5))));
}

Rect::~Rect() noexcept(false) {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
}

void Rect::Init(float x, float y, float w, float h, std::uint32_t colour) {
  if (g_pD3DDevice != nullptr) {
    const HRESULT hr = g_pD3DDevice->CreateVertexBuffer(5 * STRIDE, D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED,
                                                        &m_pVertexBuffer, nullptr);
    CheckD3DResult(hr, "Rect", 40);
    void* data = nullptr;
    if (SUCCEEDED(hr) && m_pVertexBuffer != nullptr && SUCCEEDED(m_pVertexBuffer->Lock(0, 0, &data, 0)) &&
        data != nullptr) {
      const ST_LINE_VERTEX vertices[5] = {
          {0, 0, 0.5f, colour}, {1, 0, 0.5f, colour}, {1, 1, 0.5f, colour}, {0, 1, 0.5f, colour}, {0, 0, 0.5f, colour}};
      std::memcpy(data, vertices, sizeof(vertices));
      m_pVertexBuffer->Unlock();
    }
  }
  LoadEffect("2dline", false);
  SetPosition(x + 0.5f, y + 0.5f);
  SetSize(w, h);
  UpdateNow();
}

void Rect::Render() {
  SetWorldTransform();
  if (m_pEffect == nullptr || m_pVertexBuffer == nullptr || g_pD3DDevice == nullptr) return;
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    g_pD3DDevice->SetFVF(FVF);
    g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, STRIDE);
    g_pD3DDevice->DrawPrimitive(D3DPT_LINESTRIP, 0, 4);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

const ST_LUA_METHOD<Rect>* Rect::LuaMethods() {
  static const ST_LUA_METHOD<Rect> methods[] = {{nullptr, nullptr}};
  return methods;
}

void RegisterRectClass() { CLuaClass<Rect>::Register("Rect"); }

}  // namespace nGUI
