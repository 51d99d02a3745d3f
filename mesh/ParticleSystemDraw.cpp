// Drawing of the particle systems: the shared ring of vertex buffers and the quad index
// buffer, the view-space quads and the effect's passes. More alive particles than one
// buffer holds are drawn in several chunks, each through the next buffer of the ring.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "mesh/Origin.h"
#include "mesh/ParticleSystem.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EditorMode.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace NParticleSystem {

namespace {

struct ST_PARTICLE_VERTEX {
  float x, y, z;
  DWORD colour;
  float u, v;
};
static_assert(sizeof(ST_PARTICLE_VERTEX) == CParticleSystem::VERTEX_BYTES);

// 16-bit indices reach 65536 vertices: 16384 quads.
constexpr unsigned MAX_PARTICLES_PER_BUFFER = 16384;

DWORD ColourByte(float c) {
  const float v = c * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<DWORD>(v);
}

}  // namespace

void CParticleSystem::CreateSharedBuffers(unsigned particlesPerBuffer, unsigned char bufferCount) {
  if (particlesPerBuffer == 0 || particlesPerBuffer > MAX_PARTICLES_PER_BUFFER)
    THROW_GAME_EXCEPTION("Particle buffers: " + std::to_string(particlesPerBuffer) +
                         " particles per buffer, expected 1 to 16384");
  ReleaseBuffers();
  s_nParticlesPerBuffer = particlesPerBuffer;
  s_nBufferCount = bufferCount;
  CreateBuffers();
}

void CParticleSystem::OnLostDeviceShared() { ReleaseBuffers(); }

void CParticleSystem::OnResetDeviceShared() {
  ReleaseBuffers();
  CreateBuffers();
}

void CParticleSystem::ReleaseSharedBuffers() { ReleaseBuffers(); }

void CParticleSystem::CreateBuffers() {
  if (g_pD3DDevice == nullptr || s_nParticlesPerBuffer == 0) return;
  for (unsigned i = 0; i < s_nBufferCount; ++i) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    const HRESULT hr = g_pD3DDevice->CreateVertexBuffer(s_nParticlesPerBuffer * 4 * VERTEX_BYTES, D3DUSAGE_WRITEONLY,
                                                        PARTICLE_FVF, D3DPOOL_DEFAULT, &buffer, nullptr);
    CheckD3DResult(hr, "ParticleSystem", 510);
    if (SUCCEEDED(hr) && buffer != nullptr) s_Pool.Add(buffer);
  }
  const HRESULT hr = g_pD3DDevice->CreateIndexBuffer(s_nParticlesPerBuffer * 6 * sizeof(std::uint16_t),
                                                     D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                                     &s_pIndexBuffer, nullptr);
  CheckD3DResult(hr, "ParticleSystem", 519);
  if (FAILED(hr)) s_pIndexBuffer = nullptr;
  if (s_pIndexBuffer == nullptr) return;
  void* data = nullptr;
  if (FAILED(s_pIndexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return;
  auto* index = static_cast<std::uint16_t*>(data);
  for (unsigned k = 0; k < s_nParticlesPerBuffer; ++k) {
    const auto first = static_cast<std::uint16_t>(4 * k);
    const std::uint16_t quad[6] = {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                                   first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 3)};
    std::copy(quad, quad + 6, index + 6 * k);
  }
  s_pIndexBuffer->Unlock();
}

void CParticleSystem::ReleaseBuffers() {
  for (IDirect3DVertexBuffer9* buffer : s_Pool.Items())
    if (buffer != nullptr) buffer->Release();
  s_Pool.Clear();
  if (s_pIndexBuffer != nullptr) s_pIndexBuffer->Release();
  s_pIndexBuffer = nullptr;
}

void CParticleSystem::Render() {
  if (IsHidden() || !m_bInView || CameraGroundDistanceSq() >= m_fUpdateDistanceSq) return;
  SetWorldTransform();
  if (m_Alive.empty()) return;
  DrawParticles();
}

void CParticleSystem::WorldViewMatrix(D3DXMATRIX& out) {
  D3DXMATRIX world;
  COrigin* origin = m_Origin.m_Value;
  const bool circle = origin != nullptr && origin->GetType() == COrigin::OT_CIRCLE;
  if (IsWorldEditorEnabled() && !circle)
    GetWorldMatrixOnGround(world);
  else
    GetWorldMatrix(world);
  D3DXMatrixMultiply(&out, &world, &s_pCamera->GetView());
}

void CParticleSystem::DrawParticles() {
  if (g_pD3DDevice == nullptr || s_nParticlesPerBuffer == 0) return;
  D3DXMATRIX worldView;
  WorldViewMatrix(worldView);
  TransformParticles(worldView);
  if (m_ZOrderSortEnabled.Get()) SortBackToFront();
  auto first = m_Alive.begin();
  std::size_t remaining = m_Alive.size();
  while (remaining > 0) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(remaining, s_nParticlesPerBuffer));
    IDirect3DVertexBuffer9* buffer = s_Pool.GetCurrent();
    if (buffer == nullptr || !FillBuffer(buffer, first, count)) return;
    ++s_nBufferFills;
    DrawChunk(buffer, count);
    s_Pool.Next();
    std::advance(first, count);
    remaining -= count;
  }
}

void CParticleSystem::SortBackToFront() {
  m_DepthKeys.clear();
  // Room for the whole pool at once: the keys grow with the pool, not with each particle.
  m_DepthKeys.reserve(m_Alive.size() + m_Dead.size());
  unsigned order = 0;
  for (auto it = m_Alive.begin(); it != m_Alive.end(); ++it) {
    // A depth that is not a number sorts as the farthest, so the order stays a strict one.
    const float z = it->m_vViewPosition.z;
    m_DepthKeys.push_back({std::isnan(z) ? INFINITY : z, order++, it});
  }
  std::sort(m_DepthKeys.begin(), m_DepthKeys.end(), [](const ST_DEPTH_KEY& a, const ST_DEPTH_KEY& b) {
    return a.m_fDepth != b.m_fDepth ? a.m_fDepth > b.m_fDepth : a.m_nOrder < b.m_nOrder;
  });
  // The list itself takes the order: the next frame's ties and the steps after it see it.
  for (const ST_DEPTH_KEY& key : m_DepthKeys) m_Alive.splice(m_Alive.end(), m_Alive, key.m_Particle);
}

bool CParticleSystem::FillBuffer(IDirect3DVertexBuffer9* buffer, ParticleList::iterator first, unsigned count) {
  void* data = nullptr;
  if (FAILED(buffer->Lock(0, count * 4 * VERTEX_BYTES, &data, 0)) || data == nullptr) return false;
  auto* v = static_cast<ST_PARTICLE_VERTEX*>(data);
  const unsigned short pitch = m_SubTexturePitch.Get();
  const bool rotate = m_RandomRotationEnabled.Get();
  static constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (unsigned i = 0; i < count; ++i, ++first) {
    const CParticle& p = *first;
    const DWORD colour = ColourByte(p.m_Colour.a) << 24 | ColourByte(p.m_Colour.r) << 16 |
                         ColourByte(p.m_Colour.g) << 8 | ColourByte(p.m_Colour.b);
    const float h = p.m_fSize / 2.0f;
    float cell[4];
    SubTextureCoords(p.m_nFrame, pitch, cell);
    const float u[4] = {cell[0], cell[0], cell[1], cell[1]};
    const float tv[4] = {cell[3], cell[2], cell[2], cell[3]};
    const float c = rotate ? std::cos(p.m_fRotation) : 1.0f;
    const float sn = rotate ? std::sin(p.m_fRotation) : 0.0f;
    for (int k = 0; k < 4; ++k) {
      const float cx = CORNERS[k][0], cy = CORNERS[k][1];
      ST_PARTICLE_VERTEX& out = v[4 * i + k];
      out.x = p.m_vViewPosition.x + (cx * c - cy * sn) * h;
      out.y = p.m_vViewPosition.y + (cx * sn + cy * c) * h;
      out.z = p.m_vViewPosition.z;
      out.colour = colour;
      out.u = u[k];
      out.v = tv[k];
    }
  }
  buffer->Unlock();
  return true;
}

void CParticleSystem::SubTextureCoords(unsigned short frame, unsigned short pitch, float out[4]) {
  const unsigned p = std::max<unsigned>(1, pitch);
  const float s = 1.0f / static_cast<float>(p);
  const unsigned column = frame % p, row = frame / p;
  out[0] = static_cast<float>(column) * s;
  out[1] = static_cast<float>(column + 1) * s;
  out[2] = static_cast<float>(row) * s;
  out[3] = static_cast<float>(row + 1) * s;
}

void CParticleSystem::DrawChunk(IDirect3DVertexBuffer9* buffer, unsigned count) {
  D3DMATRIX savedView;
  g_pD3DDevice->GetTransform(D3DTS_VIEW, &savedView);
  g_pD3DDevice->SetStreamSource(0, buffer, 0, VERTEX_BYTES);
  g_pD3DDevice->SetIndices(s_pIndexBuffer);
  g_pD3DDevice->SetVertexShader(nullptr);
  g_pD3DDevice->SetFVF(PARTICLE_FVF);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  g_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
  if (m_pEffect != nullptr) {
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
      m_pEffect->BeginPass(pass);
      g_pD3DDevice->SetTexture(0, m_pTexture != nullptr ? m_pTexture->GetD3DBaseTexture() : nullptr);
      if (FAILED(g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * count, 0, 2 * count)))
        ++s_nFailedDraws;
      m_pEffect->EndPass();
    }
    m_pEffect->End();
  }
  g_pD3DDevice->SetTransform(D3DTS_VIEW, &savedView);
}

}  // namespace NParticleSystem
