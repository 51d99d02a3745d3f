/*
 * Turns the points of a mesh into sprite centres when the device is reset, then redraws them as
 * camera-facing quads in every frame. OnResetDevice prepares the centres, the four corner
 * templates and an index buffer that does not change afterwards; Render rewrites only the
 * vertices. FillVertices and SpriteIndices must agree on four consecutive vertices a centre. Both
 * buffers live in the default pool, so they have to be released before Direct3D can reset the
 * device. With no points or no device there are no buffers, and Render draws nothing.
 */
#include "tactic/TacticFog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "mesh/GdlModel.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"

namespace {

constexpr const char* FOG_MESH = "TacticalFogIdent";
constexpr const char* FOG_EFFECT = "TacticalFog";
constexpr float DEGREES_TO_RADIANS = 0.0174533f;
// Bytes of a vertex of the model's static blocks; the position comes first.
constexpr std::size_t MODEL_VERTEX_BYTES = 32;
// Four vertices a sprite and 16-bit indices: at most 16384 sprites.
constexpr std::size_t MAX_SPRITES = 65536 / 4;

// A float of the effect, or the fallback when it lacks one or it is not finite.
float ReadFloat(CEffect* effect, const char* name, float fallback) {
  float value = fallback;
  if (effect == nullptr || FAILED(effect->GetFloat(name, &value)) || !std::isfinite(value)) return fallback;
  return value;
}

}  // namespace

CTacticFog::CTacticFog(float offsetX, float /*unused*/, float offsetZ, float scale)
    : m_fOffsetX(offsetX), m_fOffsetZ(offsetZ), m_fScale(scale) {
  // A virtual call inside a constructor runs this class's own version, whatever a derived class
  // overrides.
  OnResetDevice();
}

CTacticFog::~CTacticFog() noexcept(false) { ReleaseBuffers(); }

void CTacticFog::OnLostDevice() { ReleaseBuffers(); }

void CTacticFog::OnResetDevice() {
  // A reset may come without a loss before it; creating over live pointers would leak the old
  // buffers.
  ReleaseBuffers();
  m_Centres.clear();

  // The sprite positions: the points of the model's first block, kept in memory.
  std::vector<D3DXVECTOR3> points;
  {
    // The model lives only in this block, so its points are copied out before it is destroyed.
    CGdlModel model(FOG_MESH, GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
    const ST_BASE_MESH* mesh =
        !model.m_Nodes.empty() && model.m_Nodes.front() != nullptr ? model.m_Nodes.front()->m_pMesh.get() : nullptr;
    if (mesh != nullptr) {
      // The smallest of the three limits wins: 100 vertices declared but 2560 bytes stored give
      // 2560 / 32 = 80 points, so the copy never reads past the data.
      const std::size_t count =
          std::min<std::size_t>({mesh->m_nVertexCount, mesh->m_Vertices.size() / MODEL_VERTEX_BYTES, MAX_SPRITES});
      for (std::size_t i = 0; i < count; ++i) {
        D3DXVECTOR3 p;
        std::memcpy(&p, mesh->m_Vertices.data() + i * MODEL_VERTEX_BYTES, sizeof p);
        points.push_back(p);
      }
    }
  }

  // The effect is loaded once and kept over resets, while its values are read anew each time.
  if (m_pEffect == nullptr) LoadEffect(FOG_EFFECT, false);
  const float sizeX = ReadFloat(m_pEffect, "fSizeX", 1.0f);
  const float sizeY = ReadFloat(m_pEffect, "fSizeY", 1.0f);
  const float height = ReadFloat(m_pEffect, "fHeight", 0.0f);

  // The origin is the middle of the bottom edge, so a sprite stands on its centre point and turns
  // about it. A width of 4 spans x from -2 to 2; v is 1 at the bottom and 0 at the top.
  m_Corners[0] = {-sizeX / 2, 0.0f, 0.0f, 0.0f, 1.0f};
  m_Corners[1] = {-sizeX / 2, sizeY, 0.0f, 0.0f, 0.0f};
  m_Corners[2] = {sizeX / 2, 0.0f, 0.0f, 1.0f, 1.0f};
  m_Corners[3] = {sizeX / 2, sizeY, 0.0f, 1.0f, 0.0f};

  m_Centres.reserve(points.size());
  for (const D3DXVECTOR3& v : points) {
    // Only x and z are scaled and moved: offset 100, scale 2 and a point at 5 give 110. The
    // point's own y is added unscaled to the terrain height at the moved place.
    const float x = m_fOffsetX + m_fScale * v.x;
    const float z = m_fOffsetZ + m_fScale * v.z;
    m_Centres.emplace_back(x, iHeightMap::GetTerrainHeight(x, z) + v.y + height, z);
  }
  if (m_Centres.empty() || g_pD3DDevice == nullptr) return;

  const UINT vertexBytes = static_cast<UINT>(m_Centres.size() * 4 * VERTEX_BYTES);
  // D3DLOCK_DISCARD in Render is allowed only on a dynamic buffer.
  HRESULT hr = g_pD3DDevice->CreateVertexBuffer(vertexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, VERTEX_FORMAT,
                                                D3DPOOL_DEFAULT, &m_pVertexBuffer, nullptr);
  CheckD3DResult(hr, "TacticFog", __LINE__);
  if (FAILED(hr) || m_pVertexBuffer == nullptr) THROW_GAME_EXCEPTION("CTacticFog: no vertex buffer");

  const std::vector<std::uint16_t> indices = SpriteIndices(m_Centres.size());
  const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(std::uint16_t));
  hr = g_pD3DDevice->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                       &m_pIndexBuffer, nullptr);
  CheckD3DResult(hr, "TacticFog", __LINE__);
  if (FAILED(hr) || m_pIndexBuffer == nullptr) THROW_GAME_EXCEPTION("CTacticFog: no index buffer");
  void* out = nullptr;
  hr = m_pIndexBuffer->Lock(0, 0, &out, 0);
  CheckD3DResult(hr, "TacticFog", __LINE__);
  if (FAILED(hr) || out == nullptr) THROW_GAME_EXCEPTION("CTacticFog: the index buffer cannot be filled");
  std::memcpy(out, indices.data(), indexBytes);
  m_pIndexBuffer->Unlock();
}

std::vector<std::uint16_t> CTacticFog::SpriteIndices(std::size_t sprites) {
  std::vector<std::uint16_t> indices;
  // The limit keeps indices within 16 bits: the last of 16384 sprites starts at 65532 and ends at
  // 65535.
  sprites = std::min(sprites, MAX_SPRITES);
  indices.reserve(sprites * 6);
  for (std::size_t k = 0; k < sprites; ++k) {
    const auto base = static_cast<std::uint16_t>(4 * k);
    // Two triangles share the edge between corners 1 and 2; sprite 2 gives 8, 9, 10, 9, 11, 10.
    for (std::uint16_t offset : {0, 1, 2, 1, 3, 2}) indices.push_back(static_cast<std::uint16_t>(base + offset));
  }
  return indices;
}

// The caller provides room for four vertices a centre; nothing here checks it.
void CTacticFog::FillVertices(const D3DXMATRIX& rotation, ST_VERTEX* out) const {
  for (const D3DXVECTOR3& centre : m_Centres) {
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, centre.x, centre.y, centre.z);
    // The turn comes before the move, so each sprite turns about its own centre and not about the
    // world's origin.
    const D3DXMATRIX world = rotation * translation;
    for (const ST_VERTEX& corner : m_Corners) {
      const D3DXVECTOR3 local(corner.x, corner.y, corner.z);
      D3DXVECTOR3 placed;
      D3DXVec3TransformCoord(&placed, &local, &world);
      *out++ = {placed.x, placed.y, placed.z, corner.u, corner.v};
    }
  }
}

void CTacticFog::Render() {
  if (!HasBuffers() || m_pEffect == nullptr || m_Centres.empty()) return;
  // Turned against the camera's pitch and yaw, every sprite faces the eye.
  D3DXMATRIX pitch, yaw;
  const D3DXVECTOR3 angles = s_pCamera != nullptr ? *s_pCamera->GetRotation() : D3DXVECTOR3(0, 0, 0);
  D3DXMatrixRotationX(&pitch, -angles.x * DEGREES_TO_RADIANS);
  D3DXMatrixRotationY(&yaw, -angles.y * DEGREES_TO_RADIANS);
  const D3DXMATRIX rotation = pitch * yaw;

  void* out = nullptr;
  // Discarding lets the driver hand out fresh memory while the last frame's vertices are still
  // being drawn; all the vertices must therefore be written again.
  const HRESULT hr = m_pVertexBuffer->Lock(0, 0, &out, D3DLOCK_DISCARD);
  CheckD3DResult(hr, "TacticFog", __LINE__);
  if (FAILED(hr) || out == nullptr) return;
  FillVertices(rotation, static_cast<ST_VERTEX*>(out));
  m_pVertexBuffer->Unlock();

  if (s_pCamera != nullptr) s_pCamera->Apply3D();
  // The vertices are already in world space, so a world matrix left by another object would move
  // them twice.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  const UINT vertices = static_cast<UINT>(m_Centres.size() * 4);
  const UINT triangles = static_cast<UINT>(m_Centres.size() * 2);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    g_pD3DDevice->SetFVF(VERTEX_FORMAT);
    g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, VERTEX_BYTES);
    g_pD3DDevice->SetIndices(m_pIndexBuffer);
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, 0, triangles);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CTacticFog::ReleaseBuffers() {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  if (m_pIndexBuffer != nullptr) m_pIndexBuffer->Release();
  // Nulled so that a loss, a reset and the destructor can follow each other without releasing a
  // buffer twice, and so that HasBuffers answers false.
  m_pVertexBuffer = nullptr;
  m_pIndexBuffer = nullptr;
}
