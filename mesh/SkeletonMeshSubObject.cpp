/*
 * Poses a skeleton part on the CPU, copies the result into a dynamic vertex buffer and draws it
 * from there. Skin writes the pose into the record's output vertices, which drawing, ray tests and
 * bounds share, so each holds only until the next skinning. Prepare skins, fills the ring's
 * current buffer and binds it; the two draw methods then issue the materials and step the ring.
 * CreateResources has to run before the first draw, and the ring has to be made again after a
 * device reset, while the index buffer lasts for the life of the part.
 */
#include "mesh/SkeletonMeshSubObject.h"

#include <cstring>
#include <utility>

#include "core/GameErrors.h"
#include "core/IntersectRayTriangle.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkeletonSkinning.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace NSkinAnimation {

// The base class is initialised before m_Record, so it reads the materials before the record is
// moved from.
CSkeletonMeshSubObject::CSkeletonMeshSubObject(ST_SKELETON_RECORD record)
    : CSkinMeshSubObject(record.m_Materials), m_Record(std::move(record)) {
  FrameMeshCalc::Create()->Register(m_Record.m_Points.size());
}

CSkeletonMeshSubObject::~CSkeletonMeshSubObject() noexcept(false) {
  // The instance pointer is tested directly, so a part that outlives the manager skips leaving the
  // list.
  if (m_bRegistered && CSkeletonMO3DManager::m_instance != nullptr) CSkeletonMO3DManager::m_instance->Unregister(this);
  ReleaseRing();
  if (m_pIndexBuffer != nullptr) m_pIndexBuffer->Release();
}

void CSkeletonMeshSubObject::CreateResources() {
  CreateTextures();
  const std::vector<std::uint16_t>& indices = m_Record.m_Indices;
  if (!indices.empty() && m_pIndexBuffer == nullptr) {
    const UINT bytes = static_cast<UINT>(indices.size() * 2);
    // A managed buffer survives a device reset, so it is made once and takes no part in
    // OnLostDevice or OnResetDevice.
    CheckD3DResult(g_pD3DDevice->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                                   &m_pIndexBuffer, nullptr),
                   "SkeletonMeshSubObject", __LINE__);
    void* data = nullptr;
    if (m_pIndexBuffer != nullptr && SUCCEEDED(m_pIndexBuffer->Lock(0, 0, &data, 0))) {
      std::memcpy(data, indices.data(), bytes);
      m_pIndexBuffer->Unlock();
    }
  }
  // The first ring is made by the same path as the one after a reset.
  OnResetDevice();
  // The flag keeps a repeated call from entering the part in the list twice, which would run its
  // device callbacks twice.
  if (!m_bRegistered) {
    CSkeletonMO3DManager::Instance()->Register(this);
    m_bRegistered = true;
  }
}

// Clearing the ring after the releases leaves no dangling pointers, so a second call finds nothing
// to release.
void CSkeletonMeshSubObject::ReleaseRing() {
  for (IDirect3DVertexBuffer9* buffer : m_Ring.Items()) {
    if (buffer != nullptr) buffer->Release();
  }
  m_Ring.Clear();
}

// Buffers in the default pool must all be released before the device can be reset.
void CSkeletonMeshSubObject::OnLostDevice() { ReleaseRing(); }

void CSkeletonMeshSubObject::OnResetDevice() {
  // Releasing first makes a repeated call replace the ring instead of adding two more buffers to
  // it.
  ReleaseRing();
  if (m_Record.m_Output.empty()) return;
  const UINT bytes = static_cast<UINT>(m_Record.m_Output.size() * sizeof(ST_SKIN_VERTEX));
  for (int i = 0; i < m_nRingSize; ++i) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    CheckD3DResult(g_pD3DDevice->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, SKIN_VERTEX_FVF,
                                                    D3DPOOL_DEFAULT, &buffer, nullptr),
                   "SkeletonMeshSubObject", __LINE__);
    if (buffer == nullptr) continue;
    FillBuffer(buffer);  // the uv, with whatever pose the output holds
    m_Ring.Add(buffer);
  }
}

// A lock with DISCARD gives no promise of the old contents, so the whole vertex array is copied
// each time, including the texture coordinates that skinning does not touch.
void CSkeletonMeshSubObject::FillBuffer(IDirect3DVertexBuffer9* buffer) {
  void* data = nullptr;
  CheckD3DResult(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), "SkeletonMeshSubObject", __LINE__);
  if (data == nullptr) return;
  std::memcpy(data, m_Record.m_Output.data(), m_Record.m_Output.size() * sizeof(ST_SKIN_VERTEX));
  buffer->Unlock();
}

bool CSkeletonMeshSubObject::Skin(const SkinTrackList& tracks, int frame) {
  // A part without points asks for no scratch arrays, but the call still checks the track and so
  // decides the result.
  if (m_Record.m_Points.empty())
    return SkinSkeleton(m_Record, tracks, frame, nullptr, nullptr, m_Record.m_Output.data());
  // The scratch pointers are fetched for each skinning and not kept, because the arrays are shared
  // with other parts and the next skinning may overwrite them.
  FrameMeshCalc* calc = FrameMeshCalc::Create();
  calc->Register(m_Record.m_Points.size());
  return SkinSkeleton(m_Record, tracks, frame, calc->GetPoints(), calc->GetNormals(), m_Record.m_Output.data());
}

bool CSkeletonMeshSubObject::Prepare(const SkinTrackList& tracks, int frame, CTexture* texture) {
  if (m_Record.m_Output.empty() || m_Record.TriangleCount() == 0) return false;
  // A track that does not fit ends the draw here, before any device state is changed and without
  // stepping the ring.
  if (!Skin(tracks, frame)) return false;
  IDirect3DVertexBuffer9* buffer = m_Ring.GetCurrent();
  FillBuffer(buffer);
  g_pD3DDevice->SetIndices(m_pIndexBuffer);
  g_pD3DDevice->SetStreamSource(0, buffer, 0, sizeof(ST_SKIN_VERTEX));
  g_pD3DDevice->SetFVF(SKIN_VERTEX_FVF);
  // Without a texture from the caller, stage 0 is left as it is, and the draw methods tell
  // DrawMaterial so through its flag.
  if (texture != nullptr) g_pD3DDevice->SetTexture(0, texture->GetD3DBaseTexture());
  return true;
}

void CSkeletonMeshSubObject::Draw(const SkinTrackList& tracks, int frame, CEffect* effect, CTexture* texture) {
  if (effect == nullptr || !Prepare(tracks, frame, texture)) return;
  // The flag is set only when neither the caller supplies a texture nor the effect has textures of
  // its own.
  const bool materialTextures = texture == nullptr && effect->GetOwnTextureCount() == 0;
  const UINT vertexCount = static_cast<UINT>(m_Record.m_Output.size());
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    for (const ST_MATERIAL& material : m_Materials) DrawMaterial(material, materialTextures, vertexCount);
    effect->EndPass();
  }
  effect->End();
  // The ring steps only after the last pass, since every pass and material draws from the same
  // buffer. With two buffers, successive draws use 0, 1, 0 and so on.
  m_Ring.Next();
}

void CSkeletonMeshSubObject::DrawInPass(const SkinTrackList& tracks, int frame, CTexture* texture) {
  if (!Prepare(tracks, frame, texture)) return;
  const UINT vertexCount = static_cast<UINT>(m_Record.m_Output.size());
  for (const ST_MATERIAL& material : m_Materials) DrawMaterial(material, texture == nullptr, vertexCount);
  m_Ring.Next();
}

void CSkeletonMeshSubObject::BoundPosedPoints(const SkinTrackList& /*tracks*/, int /*frame*/, const D3DXMATRIX& matrix,
                                              D3DXVECTOR2& lo, D3DXVECTOR2& hi) const {
  BoundVertices(m_Record.m_Output, matrix, lo, hi);
}

// Bounds the pose in the part's own space, without a matrix. When the track does not fit, lo and
// hi keep what the caller put there.
bool CSkeletonMeshSubObject::BoundAtFrame(const SkinTrackList& tracks, int frame, D3DXVECTOR3& lo, D3DXVECTOR3& hi) {
  if (!Skin(tracks, frame)) return false;
  BoundVertices(m_Record.m_Output, nullptr, lo, hi);
  return true;
}

// Replaces the current pose with that of the frame, without touching the vertex buffers. The
// corners are taken through the matrix into the space of the ray, and the first hit ends the
// search, so it need not be the nearest one.
bool CSkeletonMeshSubObject::IntersectAtFrame(const SkinTrackList& tracks, const D3DXVECTOR3& origin,
                                              const D3DXVECTOR3& direction, const D3DXMATRIX& matrix, int frame) {
  if (!Skin(tracks, frame)) return false;
  const std::vector<std::uint16_t>& indices = m_Record.m_Indices;
  for (std::uint32_t t = 0; t < m_Record.TriangleCount(); ++t) {
    D3DXVECTOR3 corners[3];
    for (int c = 0; c < 3; ++c) {
      // Triangle t owns three successive indices: triangle 2 reads entries 6, 7 and 8.
      D3DXVec3TransformCoord(&corners[c], &m_Record.m_Output[indices[t * 3 + c]].m_vPosition, &matrix);
    }
    if (IntersectRayTriangle(origin, direction, corners[0], corners[1], corners[2])) return true;
  }
  return false;
}

}  // namespace NSkinAnimation
