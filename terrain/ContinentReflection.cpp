/*
 * Draws the continent's mirror image from a quadtree of its own. The constructor sets up the two
 * culling strategies and the effect, GetDescription supplies what CCulledObject::Build needs to
 * create the tree, and Render marks the visible cells before drawing from the buffers in the base
 * class.
 */
#include "terrain/ContinentReflection.h"

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/FrustumCulling.h"
#include "render/OcclusionCulling.h"
#include "render/RenderDevice.h"
#include "terrain/QuadTree.h"
#include "terrain/TerrainVertex.h"

CContinentReflection::CContinentReflection(const std::string& name)
    : CRenderObject(std::string(), nullptr),
      m_pFrustum(std::make_unique<CFrustumCulling>()),
      m_pOcclusion(std::make_unique<COcclusionCulling>(64, 4, 4)),
      m_CullingFiles{std::string(), name + "Reflection_Horizone.dat"},
      m_sName(name),
      m_Cullings{m_pFrustum.get(), m_pOcclusion.get()} {
  LoadEffect(name + "Reflection_Effect", false);
}

CContinentReflection::~CContinentReflection() noexcept(false) {
  // The tree refers to the culling objects: it goes first.
  m_pQuadTree.reset();
}

// The culling and file arrays are handed out as pointers into this object, with matching
// positions: entry 1 of both belongs to the occlusion culling.
void CContinentReflection::GetDescription(std::string& meshName, std::string& fileName, std::uint8_t& depth,
                                          CCulling**& cullings, std::uint8_t& cullingCount, std::string*& cullingFiles,
                                          int& nearRadius) {
  meshName = m_sName + "Reflection_Mesh";
  fileName = m_sName + "Reflection_QuadTree.dat";
  depth = 4;
  cullings = m_Cullings;
  cullingCount = 2;
  cullingFiles = m_CullingFiles;
  nearRadius = 1;
}

void CContinentReflection::Render() {
  if (g_pD3DDevice == nullptr) return;
  s_pCamera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  // This refreshes m_nTriangles and m_nDrawVertices and so must come before the test and the draw
  // call that read them.
  MarkVisible(true);
  if (m_nTriangles == 0 || m_pEffect == nullptr) return;
  g_pD3DDevice->SetFVF(TERRAIN_FVF);
  g_pD3DDevice->SetStreamSource(0, m_pVB, 0, sizeof(ST_TERRAIN_VERTEX));
  g_pD3DDevice->SetIndices(m_pIB);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  // The effect decides the number of passes; each one draws the same triangles again.
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_nDrawVertices), 0,
                                       static_cast<UINT>(m_nTriangles));
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}
