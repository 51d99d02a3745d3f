#include "render/Sprite.h"

#include <string>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Effect.h"
#include "render/EffectManager.h"

namespace {

struct ST_SPRITE_VERTEX {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(ST_SPRITE_VERTEX) == CSprite::STRIDE);

constexpr int VERTEX_COUNT = 6;
// Corners in vertex order (0 = left/top, 1 = right/bottom), the same for the texture.
constexpr float CORNER_X[VERTEX_COUNT] = {0, 1, 1, 0, 0, 1};
constexpr float CORNER_Y[VERTEX_COUNT] = {0, 0, 1, 1, 0, 1};

// The vertices of the buffer, or null when it cannot be locked.
ST_SPRITE_VERTEX* LockVertices(IDirect3DVertexBuffer9* buffer) {
  void* data = nullptr;
  if (FAILED(buffer->Lock(0, 0, &data, 0))) return nullptr;
  return static_cast<ST_SPRITE_VERTEX*>(data);
}

}  // namespace

CSprite::CSprite(IDirect3DDevice9* device) : m_pDevice(device) {
  HRESULT hr = D3DERR_INVALIDCALL;
  if (m_pDevice != nullptr) {
    hr = m_pDevice->CreateVertexBuffer(VERTEX_COUNT * STRIDE, D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED,
                                       &m_pVertexBuffer, nullptr);
    CheckD3DResult(hr, "Sprite", 17);
  }
  if (FAILED(hr) || m_pVertexBuffer == nullptr)
    THROW_GAME_EXCEPTION(std::string("Cannot create the sprite's vertex buffer: ") + DXGetErrorString9(hr));
  if (ST_SPRITE_VERTEX* vertices = LockVertices(m_pVertexBuffer)) {
    for (int i = 0; i < VERTEX_COUNT; ++i) {
      vertices[i].colour = 0xFFFFFFFFu;
      vertices[i].u = CORNER_X[i];
      vertices[i].v = CORNER_Y[i];
    }
    m_pVertexBuffer->Unlock();
  }
  SetRect(0, 0, 100, 100);
  EffectManager* manager = EffectManager::Instance();
  if (manager == nullptr) {
    Release();
    THROW_GAME_EXCEPTION("The sprite needs the effect manager");
  }
  try {
    m_pEffect = manager->GetShared("Movie");
  } catch (...) {
    Release();
    throw;
  }
}

CSprite::~CSprite() { Release(); }

void CSprite::SetRect(float x, float y, float w, float h) {
  if (m_pVertexBuffer == nullptr) return;
  ST_SPRITE_VERTEX* vertices = LockVertices(m_pVertexBuffer);
  if (vertices == nullptr) return;
  for (int i = 0; i < VERTEX_COUNT; ++i) {
    vertices[i].x = x + CORNER_X[i] * w;
    vertices[i].y = y + CORNER_Y[i] * h;
    vertices[i].z = 0.01f;
    vertices[i].rhw = 1.0f;
  }
  m_pVertexBuffer->Unlock();
}

void CSprite::SetTexture(IDirect3DBaseTexture9* texture) {
  m_pTexture = texture;
  if (m_bBound) m_pDevice->SetTexture(0, m_pTexture);
}

void CSprite::Bind() {
  if (m_bBound) return;
  m_bBound = true;
  m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, STRIDE);
  m_pDevice->SetTexture(0, m_pTexture);
}

void CSprite::Draw() {
  if (!m_bBound || m_pEffect == nullptr) return;
  // The format goes with every draw: whatever was drawn since Bind may have changed it.
  m_pDevice->SetFVF(m_dwFVF);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CSprite::Release() {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
  if (m_pEffect != nullptr) m_pEffect->Release();
  m_pEffect = nullptr;
  m_bBound = false;
}
