#include "mesh/GdlNode.h"

#include <algorithm>

#include "core/Config.h"
#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "mesh/GdlShaderAnim.h"
#include "mesh/GdlSoftAnim.h"
#include "mesh/GdlStaticMesh.h"
#include "mesh/GdlTweenAnim.h"
#include "render/RenderDevice.h"

namespace {

std::unique_ptr<ST_BASE_MESH> MakeBlock(std::uint32_t frameCount, int loadFlags) {
  if (frameCount == 0) return std::make_unique<ST_STATIC_MESH>();
  if ((loadFlags & GDL_HW_ANIMATION) == 0) return std::make_unique<ST_SOFT_ANIM>();
  if (CSingleton<CConfig>::Instance()->m_bTweening != 0) return std::make_unique<ST_VIDEO_TWEEN_ANIM>();
  return std::make_unique<ST_VIDEO_SHAD_ANIM>();
}

}  // namespace

void ST_GDL_NODE::Load(CGdlReader& file, int loadFlags, int depth) {
  if (depth > nGdl::MAX_NODE_DEPTH) file.Fail();
  nGdl::ST_NODE_HEAD head = nGdl::ReadNodeHead(file);
  m_sName = std::move(head.m_sName);
  m_vPivot = head.m_vPivot;
  m_nFrameCount = head.m_nFrameCount;
  m_pMesh = MakeBlock(m_nFrameCount, loadFlags);
  m_pMesh->Load(file, m_nFrameCount, loadFlags);
  std::vector<std::vector<nGdl::ST_MATERIAL_RECORD>> groups = nGdl::ReadGroups(file, m_pMesh->m_IndexBuffers);
  m_Groups.resize(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    m_Groups[g].resize(groups[g].size());
    for (std::size_t m = 0; m < groups[g].size(); ++m) {
      ST_MATERIAL& material = m_Groups[g][m];
      material.m_Material = groups[g][m].m_Material;
      material.m_sTextureName = std::move(groups[g][m].m_sTextureName);
      material.m_nStartIndex = groups[g][m].m_nStartIndex;
      material.m_nPrimitiveCount = groups[g][m].m_nPrimitiveCount;
      // An empty name means the material has no texture.
      if ((loadFlags & GDL_NO_TEXTURES) == 0 && !material.m_sTextureName.empty()) {
        material.m_pTexture = std::make_unique<CTexture>(material.m_sTextureName, 0);
      }
    }
  }
  const std::uint32_t children = file.Count(nGdl::MIN_NODE_BYTES);
  m_Children.reserve(children);
  for (std::uint32_t i = 0; i < children; ++i) {
    m_Children.push_back(std::make_unique<ST_GDL_NODE>());
    m_Children.back()->Load(file, loadFlags, depth + 1);
  }
}

void ST_GDL_NODE::Render(int frame, int lod) {
  if (m_Groups.empty() || m_pMesh == nullptr) return;
  frame = std::clamp(frame, 0, m_nFrameCount > 0 ? static_cast<int>(m_nFrameCount - 1) : 0);
  lod = std::clamp(lod, 0, static_cast<int>(m_Groups.size() - 1));
  m_pMesh->SetStreams(frame, lod);
  for (const ST_MATERIAL& material : m_Groups[static_cast<std::size_t>(lod)]) {
    if (!m_pMesh->ApplyMaterial(material, frame)) g_pD3DDevice->SetMaterial(&material.m_Material);
    if (material.m_pTexture != nullptr) g_pD3DDevice->SetTexture(0, material.m_pTexture->GetD3DBaseTexture());
    if (material.m_nPrimitiveCount <= 0) continue;
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_pMesh->m_nVertexCount, material.m_nStartIndex,
                                       static_cast<UINT>(material.m_nPrimitiveCount));
  }
  m_pMesh->AfterDraw(frame);
}

void ST_GDL_NODE::OnLostDevice(int loadFlags) {
  if (m_pMesh != nullptr) m_pMesh->OnLostDevice(loadFlags);
  for (auto& child : m_Children) child->OnLostDevice(loadFlags);
}

void ST_GDL_NODE::Reload(CGdlReader& file, int loadFlags) {
  if (m_pMesh != nullptr) m_pMesh->Reload(file, loadFlags);
  for (auto& child : m_Children) child->Reload(file, loadFlags);
}

bool ST_GDL_NODE::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                               int frame, bool reversed) const {
  if (m_pMesh != nullptr) {
    const int clamped = std::clamp(frame, 0, m_nFrameCount > 0 ? static_cast<int>(m_nFrameCount - 1) : 0);
    const bool hit = reversed ? m_pMesh->IntersectRayReversed(origin, direction, matrix, clamped)
                              : m_pMesh->IntersectRay(origin, direction, matrix, clamped);
    if (hit) return true;
  }
  for (const auto& child : m_Children) {
    if (child->IntersectRay(origin, direction, matrix, frame, reversed)) return true;
  }
  return false;
}
