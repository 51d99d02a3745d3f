#include "world/SignOnNPC.h"

#include <cstring>
#include <exception>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "world/Npc.h"

namespace {

struct ST_SIGN_VERTEX {
  float x, y, z, u, v;
};
static_assert(sizeof(ST_SIGN_VERTEX) == SignOnNPC::STRIDE);

// A strip: bottom-left, top-left, bottom-right, top-right; v = 0 is the texture's top.
constexpr ST_SIGN_VERTEX SIGN_QUAD[4] = {
    {-1.5f, 0.0f, 0.0f, 0.0f, 1.0f}, {-1.5f, 3.0f, 0.0f, 0.0f, 0.0f},
    {1.5f, 0.0f, 0.0f, 1.0f, 1.0f},  {1.5f, 3.0f, 0.0f, 1.0f, 0.0f}};

}  // namespace

SignOnNPC::SignOnNPC() {
  D3DXMatrixIdentity(&m_mBillboard);
  LoadEffect("ObjectsNoDiffuse", true);
  LoadTexture("!npc", 0);
  HRESULT hr = D3DERR_INVALIDCALL;
  if (g_pD3DDevice != nullptr) {
    hr = g_pD3DDevice->CreateVertexBuffer(sizeof(SIGN_QUAD), D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED,
                                          &m_pVertexBuffer, nullptr);
    CheckD3DResult(hr, "SignOnNPC", 40);
  }
  if (FAILED(hr) || m_pVertexBuffer == nullptr) throw CGameException("Ошибка при создании VertexBuffer", "SignOnNPC", 42);
  void* data = nullptr;
  if (SUCCEEDED(m_pVertexBuffer->Lock(0, 0, &data, 0)) && data != nullptr) {
    std::memcpy(data, SIGN_QUAD, sizeof(SIGN_QUAD));
    m_pVertexBuffer->Unlock();
  }
  m_instance = this;
}

SignOnNPC* SignOnNPC::Create() {
  if (m_instance != nullptr) return m_instance;
  try {
    return new SignOnNPC();
  } catch (const std::exception&) {
    m_instance = nullptr;
    return nullptr;
  }
}

void SignOnNPC::Release() { delete m_instance; }

SignOnNPC::~SignOnNPC() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
}

void SignOnNPC::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  if (s_pCamera == nullptr) return;
  D3DXMatrixInverse(&m_mBillboard, nullptr, &s_pCamera->GetView());
  m_mBillboard._41 = m_mBillboard._42 = m_mBillboard._43 = 0.0f;
}

D3DXMATRIX SignOnNPC::SignWorld(const D3DXMATRIX& billboard, const D3DXVECTOR3& npcPosition, float npcHeight) {
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, npcPosition.x, npcPosition.y + 2.0f * npcHeight + HEAD_GAP, npcPosition.z);
  D3DXMATRIX world;
  D3DXMatrixMultiply(&world, &billboard, &translation);
  return world;
}

void SignOnNPC::RenderOver(CNpc* npc) {
  CEffect* effect = GetEffect();
  if (npc == nullptr || effect == nullptr || g_pD3DDevice == nullptr) return;
  const D3DXMATRIX world = SignWorld(m_mBillboard, *npc->GetPosition(), npc->GetHeight());
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  g_pD3DDevice->SetFVF(FVF);
  g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, STRIDE);
  if (CTexture* texture = GetTexture()) g_pD3DDevice->SetTexture(0, texture->GetD3DBaseTexture());
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    effect->EndPass();
  }
  effect->End();
}
