/*
 * Draws, hit-tests and bounds a rigid mesh part that follows one bone. PartMatrix supplies the
 * placement for all work done at the bone, and a false result from it means there is nothing to
 * draw, hit or bound. CreateResources must have run before anything is drawn, as the draws skip a
 * part without a vertex buffer. An ordinary Draw stores its arguments, and DrawWithMatrix later
 * uses the stored effect and texture with a matrix, and if needed a track list, from its caller.
 */
#include "mesh/MatrixMeshSubObject.h"

#include <cstring>
#include <utility>

#include "core/GameErrors.h"
#include "core/IntersectRayTriangle.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace NSkinAnimation {
// The base is constructed before m_Record, so it reads the materials while the record is still
// whole; the move comes afterwards.
CMatrixMeshSubObject::CMatrixMeshSubObject(ST_MATRIX_RECORD record)
    : CSkinMeshSubObject(record.m_Materials), m_Record(std::move(record)) {
  // D3DXMATRIX does not initialize itself, and the remembered world can be asked for before the
  // first Draw.
  D3DXMatrixIdentity(&m_mWorld);
}

CMatrixMeshSubObject::~CMatrixMeshSubObject() noexcept(false) {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  if (m_pIndexBuffer != nullptr) m_pIndexBuffer->Release();
}

void CMatrixMeshSubObject::CreateResources() {
  CreateTextures();
  const std::vector<ST_SKIN_VERTEX>& vertices = m_Record.m_Vertices;
  const std::vector<std::uint16_t>& indices = m_Record.m_Indices;
  // An existing vertex buffer ends a repeated call here, so buffers are not created twice and
  // leaked. A part without vertices or indices gets none.
  if (vertices.empty() || indices.empty() || m_pVertexBuffer != nullptr) return;
  const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(ST_SKIN_VERTEX));
  // Managed buffers are restored by Direct3D after a device reset, so they need no handling of
  // their own there.
  CheckD3DResult(g_pD3DDevice->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, SKIN_VERTEX_FVF, D3DPOOL_MANAGED,
                                                  &m_pVertexBuffer, nullptr),
                 "MatrixMeshSubObject", __LINE__);
  void* data = nullptr;
  if (m_pVertexBuffer != nullptr && SUCCEEDED(m_pVertexBuffer->Lock(0, 0, &data, 0))) {
    std::memcpy(data, vertices.data(), vertexBytes);
    m_pVertexBuffer->Unlock();
  }
  const UINT bytes = static_cast<UINT>(indices.size() * 2);
  CheckD3DResult(g_pD3DDevice->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                                 &m_pIndexBuffer, nullptr),
                 "MatrixMeshSubObject", __LINE__);
  if (m_pIndexBuffer != nullptr && SUCCEEDED(m_pIndexBuffer->Lock(0, 0, &data, 0))) {
    std::memcpy(data, indices.data(), bytes);
    m_pIndexBuffer->Unlock();
  }
}

// Leaves out untouched when it returns false, so callers must test the result before using the
// matrix.
bool CMatrixMeshSubObject::PartMatrix(const SkinTrackList& tracks, int frame, D3DXMATRIX& out) const {
  if (m_Record.m_nTrackIndex >= tracks.size()) return false;
  const ST_SKIN_TRACK& track = tracks[m_Record.m_nTrackIndex];
  const std::int64_t first = track.FirstKeyOfFrame(frame);
  // The key is checked before track.Key reads it, as a frame may have none.
  if (!track.HasKeys(first, 1)) return false;
  D3DXMATRIX negate;
  D3DXMatrixScaling(&negate, -1.0f, -1.0f, -1.0f);
  const D3DXMATRIX bone = BoneMatrix(track.Key(first));
  // D3DX transforms row vectors, so the left matrix applies first: a vertex the bone puts at (4,
  // 5, 6) ends at (-4, -5, -6). The bone's translation is therefore negated too.
  D3DXMatrixMultiply(&out, &bone, &negate);
  return true;
}

void CMatrixMeshSubObject::BindStreams(CTexture* texture) {
  g_pD3DDevice->SetIndices(m_pIndexBuffer);
  g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, sizeof(ST_SKIN_VERTEX));
  g_pD3DDevice->SetFVF(SKIN_VERTEX_FVF);
  if (texture != nullptr) g_pD3DDevice->SetTexture(0, texture->GetD3DBaseTexture());
}

// Expects the world transform to be set already. The streams are bound once, ahead of the passes,
// and the flag given to DrawMaterial is true only when no texture for the whole part was passed.
void CMatrixMeshSubObject::DrawPasses(CEffect* effect, CTexture* texture) {
  BindStreams(texture);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    for (const ST_MATERIAL& material : m_Materials)
      DrawMaterial(material, texture == nullptr, static_cast<UINT>(m_Record.m_Vertices.size()));
    effect->EndPass();
  }
  effect->End();
}

void CMatrixMeshSubObject::Draw(const SkinTrackList& tracks, int frame, CEffect* effect, CTexture* texture) {
  // m_bImmediate is set only while DrawWithMatrix runs, so a draw coming from the mesh ends here.
  // The track list is kept by address, not copied, and must outlive any use of the remembered
  // pointer.
  if (!m_bImmediate) {
    m_pTracks = &tracks;
    m_nFrame = frame;
    m_pEffect = effect;
    m_pTexture = texture;
    g_pD3DDevice->GetTransform(D3DTS_WORLD, &m_mWorld);
    return;
  }
  D3DXMATRIX part;
  if (effect == nullptr || m_pVertexBuffer == nullptr || !PartMatrix(tracks, frame, part)) return;
  D3DXMATRIX saved;
  g_pD3DDevice->GetTransform(D3DTS_WORLD, &saved);
  // MultiplyTransform puts the new matrix in front of the current one, so vertices go to the bone
  // first and then through the world transform.
  g_pD3DDevice->MultiplyTransform(D3DTS_WORLD, &part);
  DrawPasses(effect, texture);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &saved);
}

void CMatrixMeshSubObject::DrawWithMatrix(const D3DXMATRIX& matrix, bool immediate, const SkinTrackList* tracks,
                                          int frame) {
  // Set before Draw, which multiplies the part matrix onto it and then restores it. The device is
  // left with this matrix on return, so a caller that needs the earlier world must save it.
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &matrix);
  if (immediate) {
    if (tracks == nullptr) return;
    m_bImmediate = true;
    try {
      Draw(*tracks, frame, m_pEffect, m_pTexture);
    } catch (...) {
      // A flag left set would make the mesh's next Draw render at once instead of remembering.
      m_bImmediate = false;
      throw;
    }
    m_bImmediate = false;
    return;
  }
  if (m_pEffect == nullptr || m_pVertexBuffer == nullptr) return;
  DrawPasses(m_pEffect, m_pTexture);
}

bool CMatrixMeshSubObject::IntersectAtFrame(const SkinTrackList& tracks, const D3DXVECTOR3& origin,
                                            const D3DXVECTOR3& direction, const D3DXMATRIX& matrix, int frame) {
  // A part its holder shows is drawn elsewhere; a part the mesh draws is hit at its bone.
  D3DXMATRIX part;
  if (!m_bDrawnByMesh || !PartMatrix(tracks, frame, part)) return false;
  D3DXMATRIX placed;
  // Same order as in drawing: bone placement first, then the caller's matrix.
  D3DXMatrixMultiply(&placed, &part, &matrix);
  const std::vector<ST_SKIN_VERTEX>& vertices = m_Record.m_Vertices;
  const std::vector<std::uint16_t>& indices = m_Record.m_Indices;
  // One or two leftover indices form no triangle: with 7 indices the loop runs for t = 0 and 3
  // only.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    D3DXVECTOR3 corners[3];
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      const std::size_t index = indices[t + static_cast<std::size_t>(c)];
      // A triangle naming a vertex outside the list is skipped, and the search goes on with the
      // next one.
      if (index >= vertices.size()) {
        inside = false;
        break;
      }
      D3DXVec3TransformCoord(&corners[c], &vertices[index].m_vPosition, &placed);
    }
    // Stops at the first triangle hit in index order, which need not be the nearest along the ray.
    if (inside && IntersectRayTriangle(origin, direction, corners[0], corners[1], corners[2])) return true;
  }
  return false;
}

void CMatrixMeshSubObject::BoundPosedPoints(const SkinTrackList& tracks, int frame, const D3DXMATRIX& matrix,
                                            D3DXVECTOR2& lo, D3DXVECTOR2& hi) const {
  D3DXMATRIX part;
  // On this return lo and hi keep the caller's values.
  if (!m_bDrawnByMesh || !PartMatrix(tracks, frame, part)) return;
  D3DXMATRIX placed;
  D3DXMatrixMultiply(&placed, &part, &matrix);
  BoundVertices(m_Record.m_Vertices, placed, lo, hi);
}

bool CMatrixMeshSubObject::BoundAtFrame(const SkinTrackList& tracks, int frame, D3DXVECTOR3& lo, D3DXVECTOR3& hi) {
  D3DXMATRIX part;
  if (!PartMatrix(tracks, frame, part)) return false;
  BoundVertices(m_Record.m_Vertices, &part, lo, hi);
  return true;
}

// Starts no effect or pass itself, since the caller has one open. The world transform is put back
// afterwards, so the next part starts from the mesh's own.
void CMatrixMeshSubObject::DrawInPass(const SkinTrackList& tracks, int frame, CTexture* texture) {
  D3DXMATRIX part;
  if (!m_bDrawnByMesh || m_pVertexBuffer == nullptr || !PartMatrix(tracks, frame, part)) return;
  D3DXMATRIX saved;
  g_pD3DDevice->GetTransform(D3DTS_WORLD, &saved);
  g_pD3DDevice->MultiplyTransform(D3DTS_WORLD, &part);
  BindStreams(texture);
  for (const ST_MATERIAL& material : m_Materials)
    DrawMaterial(material, texture == nullptr, static_cast<UINT>(m_Record.m_Vertices.size()));
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &saved);
}

}  // namespace NSkinAnimation
