/*
 * Builds and places one textured square of the fire trail. The constructor takes its sizes from
 * the owning ball, so the ball's parameters and tile size must be set before a sprite is made.
 * After that the placement, spin and tile matrices change independently, while the buffers keep
 * one fixed square until they are released and made again.
 */
#include "tactic/FireBallFrame.h"

#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/UtilityFunctions.h"
#include "render/RenderDevice.h"
#include "tactic/FireBall.h"

namespace NFireBall {

namespace {

constexpr float TWO_PI = 6.2831853f;

}  // namespace

CFireBallFrame::CFireBallFrame(CFireBall* owner) : m_pOwner(owner) {
  // SetPosition and SetTile write only the offset cells, so the rest must start as identity.
  D3DXMatrixIdentity(&m_mPlacement);
  D3DXMatrixIdentity(&m_mTile);
  NewSpin();
  CreateBuffers();
}

CFireBallFrame::~CFireBallFrame() noexcept(false) { ReleaseBuffers(); }

void CFireBallFrame::SetPosition(const D3DXVECTOR3& position) {
  m_vPosition = position;
  m_mPlacement._41 = position.x;
  m_mPlacement._42 = position.y;
  m_mPlacement._43 = position.z;
}

// Tiles count left to right, then down: with 4 tiles per line and a tile size of 0.25, tile 6
// gives u = 0.5 and v = 0.25. Tiles per line must not be 0.
void CFireBallFrame::SetTile(unsigned n) {
  const unsigned perLine = m_pOwner->GetParameters().m_nTexPerLine;
  const float size = m_pOwner->GetTileSize();
  m_mTile._31 = size * static_cast<float>(n % perLine);
  m_mTile._32 = size * static_cast<float>(n / perLine);
}

void CFireBallFrame::NewSpin() { D3DXMatrixRotationZ(&m_mSpin, RandomFloat(0.0f, TWO_PI, 100.0f)); }

void CFireBallFrame::CreateBuffers() {
  if (g_pD3DDevice == nullptr || HasBuffers()) return;
  // HasBuffers needs both, so one buffer left by a failed attempt is released here before its
  // pointer is overwritten.
  ReleaseBuffers();
  const float s = m_pOwner->GetParameters().m_fFireFrameSize * 0.5f;
  const float t = m_pOwner->GetTileSize();
  // Position, then u and v; v grows downwards, so the bottom corners take t.
  const float vertices[4][5] = {{-s, -s, 0, 0, t}, {-s, s, 0, 0, 0}, {s, -s, 0, t, t}, {s, s, 0, t, 0}};
  const std::uint16_t indices[4] = {0, 1, 2, 3};

  HRESULT hr = g_pD3DDevice->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, VERTEX_FORMAT, D3DPOOL_DEFAULT,
                                                &m_pVertexBuffer, nullptr);
  CheckD3DResult(hr, "FireBall", __LINE__);
  if (FAILED(hr) || m_pVertexBuffer == nullptr) THROW_GAME_EXCEPTION("CFireBallFrame: no vertex buffer");
  void* out = nullptr;
  hr = m_pVertexBuffer->Lock(0, 0, &out, 0);
  CheckD3DResult(hr, "FireBall", __LINE__);
  if (FAILED(hr) || out == nullptr) THROW_GAME_EXCEPTION("CFireBallFrame: the vertex buffer cannot be filled");
  std::memcpy(out, vertices, sizeof vertices);
  m_pVertexBuffer->Unlock();

  hr = g_pD3DDevice->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                       &m_pIndexBuffer, nullptr);
  CheckD3DResult(hr, "FireBall", __LINE__);
  if (FAILED(hr) || m_pIndexBuffer == nullptr) THROW_GAME_EXCEPTION("CFireBallFrame: no index buffer");
  out = nullptr;
  hr = m_pIndexBuffer->Lock(0, 0, &out, 0);
  CheckD3DResult(hr, "FireBall", __LINE__);
  if (FAILED(hr) || out == nullptr) THROW_GAME_EXCEPTION("CFireBallFrame: the index buffer cannot be filled");
  std::memcpy(out, indices, sizeof indices);
  m_pIndexBuffer->Unlock();
}

// Clearing the pointers makes a second call harmless and lets CreateBuffers build again.
void CFireBallFrame::ReleaseBuffers() {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  if (m_pIndexBuffer != nullptr) m_pIndexBuffer->Release();
  m_pVertexBuffer = nullptr;
  m_pIndexBuffer = nullptr;
}

}  // namespace NFireBall
