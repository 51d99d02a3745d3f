/*
 * Loads a model file into a tree of nodes and passes drawing, counting, ray tests and device loss
 * on to them. The constructor reads header, track, nodes and optional box in file order. It keeps
 * the name and load flags because Reload opens the file again and the device calls depend on how
 * the model was loaded. The counting methods gather their figures from the whole tree through
 * ForEachNode, while ray tests and device calls are handed to the root nodes.
 */
#include "mesh/GdlModel.h"

#include <algorithm>

#include "mesh/GdlLayout.h"
#include "mesh/GdlReader.h"
#include "render/RenderDevice.h"

namespace {

// The same functor is passed down by reference, so a total captured by a lambda builds up over the
// whole tree. A parent is visited before its children.
template <class F>
void ForEachNode(const std::vector<std::unique_ptr<ST_GDL_NODE>>& nodes, F&& f) {
  for (const auto& node : nodes) {
    f(*node);
    ForEachNode(node->m_Children, f);
  }
}

void RenderTree(ST_GDL_NODE& node, int frame, int lod) {
  node.Render(frame, lod);
  for (auto& child : node.m_Children) RenderTree(*child, frame, lod);
}

}  // namespace

CGdlModel::CGdlModel(const std::string& name, int loadFlags) : m_sName(name), m_nLoadFlags(loadFlags) {
  CGdlReader file(name, "Невозможно открыть файл - " + name + ".gdl");
  m_nFileFlags = nGdl::ReadHeader(file);
  m_Track = nGdl::ReadTrack(file);
  const std::uint32_t nodes = file.Count(nGdl::MIN_NODE_BYTES);
  m_Nodes.reserve(nodes);
  for (std::uint32_t i = 0; i < nodes; ++i) {
    // The list owns the node before Load runs, so the node is freed with the others if Load raises
    // an exception.
    m_Nodes.push_back(std::make_unique<ST_GDL_NODE>());
    m_Nodes.back()->Load(file, loadFlags, 0);
  }
  if ((m_nFileFlags & 1) != 0) nGdl::ReadBox(file, m_vBoxCorners, m_BoxTriangles);
}

CGdlModel::~CGdlModel() = default;

void CGdlModel::Render(int frame, int lod) {
  // Without device buffers there is nothing to draw from.
  if ((m_nLoadFlags & GDL_DEVICE_BUFFERS) == 0 || g_pD3DDevice == nullptr) return;
  for (auto& node : m_Nodes) RenderTree(*node, frame, lod);
}

int CGdlModel::GetFrameCount() const {
  std::uint32_t frames = 0;
  // The longest node decides: nodes with 10, 0 and 25 frames give 25.
  ForEachNode(m_Nodes, [&](const ST_GDL_NODE& node) { frames = std::max(frames, node.m_nFrameCount); });
  return static_cast<int>(frames);
}

int CGdlModel::GetLodCount() const {
  std::size_t groups = 0;
  ForEachNode(m_Nodes, [&](const ST_GDL_NODE& node) { groups = std::max(groups, node.m_Groups.size()); });
  return static_cast<int>(groups);
}

int CGdlModel::GetTriangleCount(int lod) const {
  std::size_t triangles = 0;
  ForEachNode(m_Nodes, [&](const ST_GDL_NODE& node) {
    const auto& levels = node.m_pMesh->m_IndexBuffers;
    if (levels.empty()) return;
    // The lod is clamped for each node separately, as nodes may have different numbers of levels.
    // With 3 levels, lod 5 counts level 2 and lod -1 counts level 0.
    const std::size_t level = std::min(static_cast<std::size_t>(std::max(lod, 0)), levels.size() - 1);
    triangles += levels[level].m_nTriangleCount;
  });
  return static_cast<int>(triangles);
}

int CGdlModel::GetVertexCount() const {
  std::size_t vertices = 0;
  ForEachNode(m_Nodes, [&](const ST_GDL_NODE& node) { vertices += node.m_pMesh->m_nVertexCount; });
  return static_cast<int>(vertices);
}

bool CGdlModel::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                             int frame) const {
  for (const auto& node : m_Nodes) {
    // The first hit ends the search, so the result tells whether something was hit, not what lies
    // nearest.
    if (node->IntersectRay(origin, direction, matrix, frame, false)) return true;
  }
  return false;
}

bool CGdlModel::IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                     const D3DXMATRIX& matrix, int frame) const {
  for (const auto& node : m_Nodes) {
    if (node->IntersectRay(origin, direction, matrix, frame, true)) return true;
  }
  return false;
}

void CGdlModel::OnLostDevice() {
  if ((m_nLoadFlags & GDL_DEVICE_BUFFERS) == 0) return;
  for (auto& node : m_Nodes) node->OnLostDevice(m_nLoadFlags);
}

void CGdlModel::Reload() {
  // Only device buffers need the file again; the rest stayed in memory.
  if ((m_nLoadFlags & GDL_DEVICE_BUFFERS) == 0) return;
  CGdlReader file(m_sName, "Невозможно открыть файл - " + m_sName);
  // The header and track are not parsed again: animated blocks go back to the file positions noted
  // at load. The file must therefore still have the layout it had then.
  for (auto& node : m_Nodes) node->Reload(file, m_nLoadFlags);
}
