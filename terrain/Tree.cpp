/*
 * Loads a tree model and its stump and draws trunk, foliage and stump in separate calls that share
 * one effect. Construction runs in a fixed order: the model yields the foliage node, the node its
 * indices and triangle count, and the count sizes the centres and the sort storage. The foliage
 * indices are borrowed from the model, so a device reset takes them again, while the centres stay
 * as first computed. Fixed steps advance the frame that the foliage is drawn with. The alpha
 * functions stand apart from drawing and depend only on the camera's position and the two bands.
 */
#include "terrain/Tree.h"

#include <cmath>
#include <cstring>

#include "core/GameException.h"
#include "mesh/GdlAnimMesh.h"
#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlNode.h"
#include "mesh/MO3DManager.h"
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/Effect.h"

namespace {

// Device buffers and a kept copy of the geometry (the centres are read from it); the
// effect may bring the textures.
constexpr int kTreeLoadFlags = GDL_DEVICE_BUFFERS | GDL_KEEP_GEOMETRY;

// The squared horizontal distance from the camera's eye.
float HorizontalDistanceSq(const D3DXVECTOR3& point) {
  const D3DXVECTOR3& eye = CSingleton<CCamera>::Instance()->m_vPosition;
  const float dx = point.x - eye.x, dz = point.z - eye.z;
  return dx * dx + dz * dz;
}

}  // namespace

CTree::CTree(const std::string& name, const std::string& effectName) {
  LoadEffect(effectName, true);
  int flags = kTreeLoadFlags;
  if (m_pEffect != nullptr && m_pEffect->GetOwnTextureCount() != 0) flags |= GDL_NO_TEXTURES;
  m_pModel = s_pManager->Get(name, flags);
  m_nFrameCount = m_pModel->GetFrameCount();
  m_nLodCount = m_pModel->GetLodCount();
  m_sName = m_pModel->GetName();
  m_nCurrentFrame = 0;

  // The empty test on the nodes comes first, so the root is not read when there is none.
  if (m_pModel->m_Nodes.empty() || m_pModel->m_Nodes[0]->m_Children.empty())
    THROW_GAME_EXCEPTION("Tree model '" + name + "' has no foliage node (the root's first child)");
  // A borrowed pointer: the model owns the node, so m_pModel has to stay loaded for as long as
  // this is used.
  m_pFoliage = m_pModel->m_Nodes[0]->m_Children[0].get();
  TakeFoliageIndices();
  ComputeCentres();
  // Both stores depend on the count set by TakeFoliageIndices: 200 triangles give 200 sort entries
  // and room for 600 indices.
  m_pSort = std::make_unique<CSimpleStack<ST_INFO_SORT<unsigned int, float>>>(m_nFoliageTriangles);
  m_SortedIndices.assign(std::size_t{m_nFoliageTriangles} * 3, 0);
  m_fFarWidth = m_fFarEnd - m_fFarStart;
  m_fNearWidth = m_fNearEnd - m_fNearStart;

  // The stump gets the same effect object, which is why DrawStump can choose the technique on
  // m_pEffect.
  m_pStump = new CBaseMeshObject3D(name + "Stump", m_pEffect, GDL_DEVICE_BUFFERS);
}

// The base releases the model; the stump goes with its last reference.
CTree::~CTree() noexcept(false) = default;

// Points into the first index buffer's kept indices without copying them, so the pointer holds
// only while that vector is left alone.
void CTree::TakeFoliageIndices() {
  const ST_BASE_MESH* mesh = m_pFoliage->m_pMesh.get();
  if (mesh == nullptr || mesh->m_IndexBuffers.empty())
    THROW_GAME_EXCEPTION("Tree model '" + m_sName + "': the foliage node has no triangles");
  const ST_IND_BUF& level = mesh->m_IndexBuffers[0];
  // ComputeCentres reads three indices per triangle with no further check on this array, so 10
  // triangles need at least 30 indices here.
  if (level.m_Indices.size() < std::size_t{level.m_nTriangleCount} * 3)
    THROW_GAME_EXCEPTION("Tree model '" + m_sName + "': the foliage's indices are not kept");
  m_pFoliageIndices = level.m_Indices.data();
  m_nFoliageIndexCount = level.m_nTriangleCount * 3;
  m_nFoliageTriangles = level.m_nTriangleCount;
}

// The average of each triangle's corners: from the key of the first frame of an animated
// node (24-byte records), else from the static vertices (32-byte records).
void CTree::ComputeCentres() {
  const ST_BASE_MESH* mesh = m_pFoliage->m_pMesh.get();
  const std::uint8_t* vertices = mesh->m_Vertices.data();
  std::size_t stride = nGdl::STATIC_VERTEX_BYTES;
  std::size_t bytes = mesh->m_Vertices.size();
  if (const auto* animated = dynamic_cast<const ST_ANIM_MESH*>(mesh)) {
    // Without frames key 0 is tried, and the range check below then refuses a mesh that has no
    // keys either.
    const std::size_t key = animated->m_Frames.empty() ? 0 : static_cast<std::size_t>(animated->FrameAt(0).m_nKey);
    if (key >= animated->m_Keys.size())
      THROW_GAME_EXCEPTION("Tree model '" + m_sName + "': the foliage's first frame has no key");
    vertices = animated->m_Keys[key].m_Data.data();
    bytes = animated->m_Keys[key].m_Data.size();
    stride = nGdl::KEY_VERTEX_BYTES;
  }
  // The division drops an incomplete last record: 100 bytes of 24-byte keys count as 4 vertices,
  // so index 4 is refused.
  const std::size_t vertexCount = bytes / stride;
  m_TriCentres.resize(m_nFoliageTriangles);
  for (std::uint32_t t = 0; t < m_nFoliageTriangles; ++t) {
    D3DXVECTOR3 sum(0, 0, 0);
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t index = m_pFoliageIndices[t * 3 + static_cast<std::uint32_t>(k)];
      if (index >= vertexCount)
        THROW_GAME_EXCEPTION("Tree model '" + m_sName + "': a foliage index lies past the kept vertices");
      float position[3];
      // The position is the first 12 bytes of either record; copying it avoids reading floats
      // through a byte pointer.
      std::memcpy(position, vertices + std::size_t{index} * stride, sizeof position);
      sum += D3DXVECTOR3(position[0], position[1], position[2]);
    }
    m_TriCentres[t] = sum / 3.0f;
  }
}

// The centres and sort storage are not resized here, so the model must keep the triangle count it
// had at construction.
void CTree::OnResetDevice() {
  CBaseMeshObject3D::OnResetDevice();
  TakeFoliageIndices();
}

void CTree::FixedUpdate() {
  CBaseMeshObject3D::FixedUpdate();
  AdvanceFrame(1);
}

// The technique has to be set before Begin, which opens it and reports its pass count. The 0 given
// to Begin lets the effect save the device state and restore it at End.
void CTree::DrawNode(ST_GDL_NODE* node, const D3DXMATRIX* world, const char* technique, int frame) {
  if (m_pEffect == nullptr || node == nullptr || world == nullptr) return;
  CSingleton<CCamera>::Instance()->Apply3D();
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, world);
  m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName(technique));
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    node->Render(frame, 0);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CTree::DrawTrunk(const D3DXMATRIX* world) { DrawNode(m_pModel->m_Nodes[0].get(), world, "Trunk", 0); }

void CTree::DrawTrunkHere() { DrawTrunk(&m_mWorld); }

void CTree::DrawFoliage(const D3DXMATRIX* world) { DrawNode(m_pFoliage, world, "Foliage", m_nCurrentFrame); }

void CTree::DrawFoliageHere() { DrawFoliage(&m_mWorld); }

// The stump is a mesh object of its own with its own level of detail, so it draws through
// DrawPasses instead of DrawNode.
void CTree::DrawStump(const D3DXMATRIX* world) {
  if (world == nullptr) return;
  CSingleton<CCamera>::Instance()->Apply3D();
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, world);
  if (m_pEffect != nullptr) m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName("Stump"));
  m_pStump->DrawPasses(m_pStump->m_nCurrentLod);
}

void CTree::DrawStumpHere() { DrawStump(&m_mWorld); }

// Works on the squared distance so that a root is taken only inside the band. With a band of 150
// to 200, a point 175 away arrives as 30625, lies between 22500 and 40000, and gives 25 / 50 *
// 255, cut to 127.
int CTree::DistanceAlpha(float distanceSq, float start, float end) {
  if (distanceSq <= start * start) return 0;
  // A band with no width, or with its end before its start, jumps from 0 to 255 at the start,
  // which also keeps the division below from a zero divisor.
  if (distanceSq >= end * end || !(end > start)) return 255;
  return static_cast<int>((std::sqrt(distanceSq) - start) / (end - start) * 255.0f);
}

int CTree::GetNearAlpha(const D3DXVECTOR3& point) const {
  return DistanceAlpha(HorizontalDistanceSq(point), m_fNearStart, m_fNearEnd);
}

int CTree::GetFarAlpha(const D3DXVECTOR3& point) const {
  return DistanceAlpha(HorizontalDistanceSq(point), m_fFarStart, m_fFarEnd);
}

void CTree::SetNearBand(float start, float end) {
  m_fNearStart = start;
  m_fNearEnd = end;
  m_fNearWidth = end - start;
}

void CTree::SetFarBand(float start, float end) {
  m_fFarStart = start;
  m_fFarEnd = end;
  m_fFarWidth = end - start;
}
