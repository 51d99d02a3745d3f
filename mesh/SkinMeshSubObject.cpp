/*
 * Holds what the parts of a skinned mesh share: their materials, the drawing of one material and
 * the bounding of vertices. Materials are first copied from the file records without textures,
 * which CreateTextures adds later. DrawMaterial relies on the caller having bound the vertex and
 * index buffers, and both BoundVertices overloads only widen the box they are given, so the caller
 * must initialise it.
 */
#include "mesh/SkinMeshSubObject.h"

#include <algorithm>

#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace NSkinAnimation {

CSkinMeshSubObject::CSkinMeshSubObject(const std::vector<ST_SKIN_MATERIAL_RECORD>& materials)
    : m_Materials(materials.size()) {
  for (std::size_t k = 0; k < materials.size(); ++k) {
    m_Materials[k].m_Material = materials[k].m_Material;
    m_Materials[k].m_sTextureName = materials[k].m_sTextureName;
    m_Materials[k].m_nStartIndex = materials[k].m_nStartIndex;
    m_Materials[k].m_nPrimitiveCount = materials[k].m_nPrimitiveCount;
  }
}

// Textures that already exist are kept, so a repeated call creates only the ones still absent.
void CSkinMeshSubObject::CreateTextures() {
  for (ST_MATERIAL& m : m_Materials) {
    if (!m.m_sTextureName.empty() && m.m_pTexture == nullptr) {
      m.m_pTexture = std::make_unique<CTexture>(m.m_sTextureName, 0);
    }
  }
}

void CSkinMeshSubObject::DrawMaterial(const ST_MATERIAL& material, bool useTexture, UINT vertexCount) {
  g_pD3DDevice->SetMaterial(&material.m_Material);
  if (useTexture) {
    // A material without a texture clears the stage; otherwise the texture of the previous draw
    // would stay bound.
    g_pD3DDevice->SetTexture(0, material.m_pTexture != nullptr ? material.m_pTexture->GetD3DBaseTexture() : nullptr);
  }
  // An empty run still sets its material and texture, but issues no draw.
  if (material.m_nPrimitiveCount <= 0) return;
  g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, material.m_nStartIndex,
                                     static_cast<UINT>(material.m_nPrimitiveCount));
}

void CSkinMeshSubObject::BoundVertices(const std::vector<ST_SKIN_VERTEX>& vertices, const D3DXMATRIX& matrix,
                                       D3DXVECTOR2& lo, D3DXVECTOR2& hi) {
  for (const ST_SKIN_VERTEX& vertex : vertices) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &vertex.m_vPosition, &matrix);
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
  }
}

void CSkinMeshSubObject::BoundVertices(const std::vector<ST_SKIN_VERTEX>& vertices, const D3DXMATRIX* matrix,
                                       D3DXVECTOR3& lo, D3DXVECTOR3& hi) {
  for (const ST_SKIN_VERTEX& vertex : vertices) {
    D3DXVECTOR3 p = vertex.m_vPosition;
    // The transform divides by w, so the box holds projected points.
    if (matrix != nullptr) D3DXVec3TransformCoord(&p, &vertex.m_vPosition, matrix);
    D3DXVec3Minimize(&lo, &lo, &p);
    D3DXVec3Maximize(&hi, &hi, &p);
  }
}

}  // namespace NSkinAnimation
