/*
 * Loads one kind of tree with its stump and far-away plane, and draws the first two with a fade.
 * The constructor needs the effect first, because the effect decides how the models are loaded; it
 * then copies the plane's geometry into vectors of its own. Render sets the fade values and the
 * depth state, and DrawNode runs the passes of the chosen technique. Models come from the shared
 * manager, so a successful Get has to be matched by a Release.
 */
#include "terrain/ForestTree.h"

#include <cstring>

#include "core/GameException.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlStaticMesh.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"

namespace NForest {

namespace {

constexpr int kPlaneLoadFlags = GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES;

}  // namespace

Tree::Tree(const std::string& name, const std::string& effectName, float radius)
    : m_sTreeName(name), m_fRadius(radius) {
  LoadEffect(effectName, true);
  if (m_pEffect == nullptr) THROW_GAME_EXCEPTION("Tree '" + name + "': no effect '" + effectName + "'");
  // The tree and the stump are loaded with the same flags, chosen by whether the effect brings
  // textures of its own.
  const int flags = m_pEffect->GetOwnTextureCount() != 0 ? 7 : 3;
  m_pModel = s_pManager->Get(name, flags);
  m_nFrameCount = m_pModel->GetFrameCount();
  m_nLodCount = m_pModel->GetLodCount();
  m_sName = name;
  // A refused model gives back the ones already taken (the base gives back the tree model).
  try {
    m_pStump = s_pManager->Get(name + "Stump", flags);
    m_pPlane = s_pManager->Get(name + "P", kPlaneLoadFlags);
    ReadPlane(name + "P");
    if (m_pModel->m_Nodes.empty() || m_pStump->m_Nodes.empty())
      THROW_GAME_EXCEPTION("Tree '" + name + "': the tree or stump model has no node");
  } catch (...) {
    // ~Tree does not run for a constructor that throws, so its two steps are repeated here.
    ReleaseModels();
    ReleaseEffect();
    throw;
  }

  m_hTrunk = m_pEffect->GetTechniqueByName("Trunk");
  m_hFoliage = m_pEffect->GetTechniqueByName("Foliage");
  m_hStump = m_pEffect->GetTechniqueByName("Stump");
  m_hStumpShadow = m_pEffect->GetTechniqueByName("StumpShadow");
  m_hTFactor = m_pEffect->GetParameterByName(nullptr, "dwTFactor");
  m_hAlphaRef = m_pEffect->GetParameterByName(nullptr, "dwAlphaRef");
  if (m_hAlphaRef != nullptr) m_pEffect->GetInt(m_hAlphaRef, &m_nAlphaRef);
  // Kept as a fraction so that Render can multiply it by the fade: 128 becomes about 0.502, and at
  // fade 0.5 FadeByte turns it into 64.
  m_Factor[3] = static_cast<float>(m_nAlphaRef) / 255.0f;
}

Tree::~Tree() noexcept(false) {
  ReleaseModels();
  ReleaseEffect();
}

void Tree::ReleaseModels() {
  // Copies of the names: a model (and the name it holds) may go with its release.
  for (CGdlModel** model : {&m_pStump, &m_pPlane}) {
    // A pointer is null when its Get was not reached or threw, or after an earlier call, so
    // calling this again does nothing.
    if (*model == nullptr) continue;
    const std::string name = (*model)->GetName();
    *model = nullptr;
    s_pManager->Release(name);
  }
}

void Tree::ReadPlane(const std::string& planeName) {
  const ST_BASE_MESH* mesh =
      !m_pPlane->m_Nodes.empty() && m_pPlane->m_Nodes[0]->m_pMesh ? m_pPlane->m_Nodes[0]->m_pMesh.get() : nullptr;
  // dynamic_cast passes null through, so the next test covers a missing node, a missing mesh and a
  // mesh of another kind.
  const auto* plane = dynamic_cast<const ST_STATIC_MESH*>(mesh);
  if (plane == nullptr || plane->m_IndexBuffers.empty())
    THROW_GAME_EXCEPTION("Tree plane model '" + planeName + "' has no static mesh");
  const std::size_t count = plane->m_nVertexCount;
  const std::vector<std::uint16_t>& indices = plane->m_IndexBuffers[0].m_Indices;
  // The copy below is a plain memcpy, so the byte count must match exactly: 4 vertices need 128
  // bytes.
  if (plane->m_Vertices.size() != count * sizeof(ST_TREE_PLANE_VERTEX) || indices.size() % 3 != 0)
    THROW_GAME_EXCEPTION("Tree plane model '" + planeName + "' has inconsistent geometry");
  for (std::uint16_t index : indices)
    if (index >= count) THROW_GAME_EXCEPTION("Tree plane model '" + planeName + "' has an index past its vertices");
  m_PlaneVertices.resize(count);
  if (count != 0) std::memcpy(m_PlaneVertices.data(), plane->m_Vertices.data(), plane->m_Vertices.size());
  m_PlaneIndices = indices;
}

int Tree::FadeByte(float v) {
  if (v >= 1.0f) return 255;
  // Written as a negation so that NaN ends here too; converting it to int would be undefined. 0.5
  // gives 128.
  if (!(v > 0.0f)) return 0;
  return static_cast<int>(v * 255.0f + 0.5f);
}

void Tree::DrawNode(ST_GDL_NODE* node, int frame, D3DXHANDLE technique, const D3DXMATRIX& world) {
  // Render passes null for the foliage of a tree whose root has no children.
  if (node == nullptr) return;
  CSingleton<CCamera>::Instance()->Apply3D();
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  m_pEffect->SetTechnique(technique);
  UINT passes = 0;
  // With flags 0 the effect saves the device state it changes and End restores it.
  m_pEffect->Begin(&passes, 0);
  for (UINT p = 0; p < passes; ++p) {
    m_pEffect->BeginPass(p);
    node->Render(frame, 0);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void Tree::Render(const D3DXMATRIX* world, float fade, bool stumpMode, bool shadow) {
  if (!stumpMode && shadow)
    throw CGameException("Shadow in non-stump mode is not supported for full trees", "ForestTree", 116);
  // The fade goes into the top byte, the alpha of an ARGB colour: 0.25 gives 64, so 0x40000000.
  if (m_hTFactor != nullptr) m_pEffect->SetInt(m_hTFactor, FadeByte(fade) << 24);
  if (m_hAlphaRef != nullptr) m_pEffect->SetInt(m_hAlphaRef, FadeByte(m_Factor[3] * fade));
  DWORD savedZWrite = TRUE;
  g_pD3DDevice->GetRenderState(D3DRS_ZWRITEENABLE, &savedZWrite);
  // A faded tree must not write depth, or it would hide things drawn behind it later. The old
  // setting is put back at the end.
  g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, fade >= 1.0f ? TRUE : FALSE);
  if (stumpMode) {
    D3DXMATRIX matrix = *world;
    // _42 is the vertical translation; the change is made on a copy because the matrix belongs to
    // the caller.
    if (shadow) matrix._42 = 0.0f;
    DrawNode(m_pStump->m_Nodes[0].get(), 0, shadow ? m_hStumpShadow : m_hStump, matrix);
  } else {
    ST_GDL_NODE* root = m_pModel->m_Nodes[0].get();
    // The trunk stays at frame 0 while the foliage follows m_nCurrentFrame. The constructor has
    // refused models without a node, so index 0 exists.
    DrawNode(root, 0, m_hTrunk, *world);
    DrawNode(root->m_Children.empty() ? nullptr : root->m_Children[0].get(), m_nCurrentFrame, m_hFoliage, *world);
  }
  g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, savedZWrite);
}

void Tree::FixedUpdate() {
  CBaseMeshObject3D::FixedUpdate();
  AdvanceFrame(1);
}

}  // namespace NForest
