/*
 * Builds a node tree from an imported scene, writes it as a model and, when animated, writes the
 * clip list after it. Convert samples the poses through CGdlBuild's constructor, then Walk
 * descends the scene and MakeNode fills one model node at a time from vertices that CMeshPoser has
 * posed. Store converts each of those vertices to the game's space and widens the shared bounds,
 * so Bounds has its answer only after Walk is done. A still model gets static vertices; an
 * animated one gets uv once and a list of positions and normals per frame.
 */
#include "tools/model/converter/GdlConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "tools/model/converter/AnimationSampler.h"
#include "tools/model/converter/ClipList.h"
#include "tools/model/converter/LeftHanded.h"
#include "tools/model/converter/MaterialReader.h"
#include "tools/model/converter/MeshPoser.h"
#include "tools/model/converter/ModelError.h"
#include "tools/model/converter/SceneImport.h"
#include "tools/model/write/GdlWriter.h"

namespace {

using Poses = std::vector<std::unordered_map<const aiNode*, aiMatrix4x4>>;

// Holds the sampled poses and the running bounds during one conversion. The scene and the sampler
// are kept by reference and must outlive it. An empty m_Frames marks a still model, and MakeNode
// chooses its vertex layout by that alone.
class CGdlBuild {
 public:
  CGdlBuild(const CSceneImport& scene, const CAnimationSampler& sampler, float scale, bool animated)
      : m_Scene(scene), m_Sampler(sampler), m_fScale(scale) {
    // The bind pose is sampled for animated models as well, because MakeNode takes every pivot
    // from it.
    m_Bind.resize(1);
    sampler.Pose(-1, m_Bind[0]);
    if (animated) {
      m_Frames.resize(static_cast<std::size_t>(sampler.FrameCount()));
      for (std::size_t f = 0; f < m_Frames.size(); ++f) sampler.Pose(static_cast<int>(f), m_Frames[f]);
    }
  }

  // A node without triangles leaves children pointing at the caller's list, so its descendants
  // move up. With A (mesh) above B (no mesh) above C (mesh), C becomes a child of A.
  void Walk(const aiNode* node, std::vector<nModelWrite::ST_GDL_NODE_DESC>& siblings) {
    std::vector<nModelWrite::ST_GDL_NODE_DESC>* children = &siblings;
    if (HasTriangles(node)) {
      siblings.push_back(MakeNode(node));
      children = &siblings.back().m_Children;
    }
    // The children are built into a list of their own: the node's vector may move.
    std::vector<nModelWrite::ST_GDL_NODE_DESC> built;
    for (unsigned i = 0; i < node->mNumChildren; ++i) Walk(node->mChildren[i], built);
    for (auto& child : built) children->push_back(std::move(child));
  }

  // Call this after Walk. When no vertex was stored, both corners are zero.
  void Bounds(float min[3], float max[3]) const {
    for (int c = 0; c < 3; ++c) {
      min[c] = m_bAny ? m_Min[c] : 0;
      max[c] = m_bAny ? m_Max[c] : 0;
    }
  }

 private:
  bool HasTriangles(const aiNode* node) const {
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (CSceneImport::IsTriangleMesh(*m_Scene.Scene().mMeshes[node->mMeshes[i]])) return true;
    }
    return false;
  }

  void Grow(const aiVector3D& p) {
    const float v[3] = {p.x, p.y, p.z};
    for (int c = 0; c < 3; ++c) {
      // The first point sets both corners; starting from the zeros in m_Min and m_Max would
      // wrongly pull the origin into the box.
      m_Min[c] = m_bAny ? std::min(m_Min[c], v[c]) : v[c];
      m_Max[c] = m_bAny ? std::max(m_Max[c], v[c]) : v[c];
    }
    m_bAny = true;
  }

  nModelWrite::ST_GDL_NODE_DESC MakeNode(const aiNode* node) {
    const aiScene& scene = m_Scene.Scene();
    nModelWrite::ST_GDL_NODE_DESC desc;
    desc.m_sName = node->mName.C_Str();
    // The name is cut to 255 bytes before anything else uses it, so the error messages below show
    // the shortened form too.
    if (desc.m_sName.size() > 255) desc.m_sName.resize(255);
    const aiMatrix4x4& bind = m_Bind[0].at(node);
    // Assimp keeps the translation in the fourth column (a4, b4, c4). With scale 2, a node at (1,
    // 2, 3) gets the pivot (2, 4, -6).
    const aiVector3D pivot = nLeftHanded::Point(aiVector3D(bind.a4, bind.b4, bind.c4), m_fScale);
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y) || !std::isfinite(pivot.z)) {
      throw CModelError(m_Scene.Path() + ": node '" + desc.m_sName + "' has a position that is not a finite number");
    }
    desc.m_Pivot[0] = pivot.x, desc.m_Pivot[1] = pivot.y, desc.m_Pivot[2] = pivot.z;
    desc.m_IndexBuffers.resize(1);
    desc.m_Groups.resize(1);
    // One key list per frame, filled mesh by mesh below; a still model gets none.
    desc.m_Keys.resize(m_Frames.size());
    std::vector<aiVector3D> positions, normals;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      const aiMesh& mesh = *scene.mMeshes[node->mMeshes[m]];
      if (!CSceneImport::IsTriangleMesh(mesh)) continue;
      // The meshes of a node share one vertex range, and first is where this mesh begins: after a
      // mesh of 100 vertices the next starts at 100. An animated node leaves m_Vertices empty, so
      // its count comes from the uv pairs.
      const std::size_t first = m_Frames.empty() ? desc.m_Vertices.size() : desc.m_Uv.size() / 2;
      // With at most 65535 vertices the highest index is 65534, which the 16-bit indices below can
      // hold.
      if (first + mesh.mNumVertices > 65535) {
        throw CModelError(m_Scene.Path() + ": node '" + desc.m_sName + "' has more than 65535 vertices");
      }
      std::vector<std::uint16_t>& indices = desc.m_IndexBuffers[0];
      // Only the start of a mesh's index run has to fit 16 bits. A first mesh of 21846 triangles
      // fills 65538 indices and is accepted, but another mesh after it is refused.
      if (indices.size() > std::numeric_limits<std::uint16_t>::max()) {
        throw CModelError(m_Scene.Path() + ": node '" + desc.m_sName + "' has too many triangles for its materials");
      }
      ST_MODEL_MATERIAL source = CMaterialReader::Read(*scene.mMaterials[mesh.mMaterialIndex], m_Scene.Path());
      nModelWrite::ST_GDL_MATERIAL_DESC material;
      std::copy_n(source.m_Diffuse, 4, material.m_Diffuse);
      std::copy_n(source.m_Ambient, 4, material.m_Ambient);
      std::copy_n(source.m_Specular, 4, material.m_Specular);
      std::copy_n(source.m_Emissive, 4, material.m_Emissive);
      material.m_fPower = source.m_fPower;
      material.m_sTexture = source.m_sTexture;
      // Must be read before this mesh's indices are appended: it is the position of its first one.
      material.m_nStartIndex = static_cast<std::uint16_t>(indices.size());
      material.m_nPrimitiveCount = static_cast<std::int32_t>(mesh.mNumFaces);
      desc.m_Groups[0].push_back(material);
      // Mirroring z turns the winding; swapping two corners keeps the fronts clockwise.
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // With first at 100, the face 0, 1, 2 becomes 100, 102, 101. Reading three corners relies
        // on the IsTriangleMesh test above.
        for (unsigned corner : {0u, 2u, 1u}) indices.push_back(static_cast<std::uint16_t>(first + face.mIndices[corner]));
      }
      // Takes the first uv channel only; a mesh without one gets zeros, so that the uv count still
      // matches the vertex count.
      auto uv = [&mesh](unsigned v, int c) {
        return mesh.HasTextureCoords(0) ? (c == 0 ? mesh.mTextureCoords[0][v].x : mesh.mTextureCoords[0][v].y) : 0.0f;
      };
      if (m_Frames.empty()) {
        // The empty weight list leaves morph targets out: a still model shows the unmorphed shape.
        CMeshPoser::Pose(m_Scene, mesh, *node, m_Bind[0], {}, positions, normals);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
          nModelWrite::ST_GDL_STATIC_VERTEX vertex;
          Store(positions[v], normals[v], vertex.m_Position, vertex.m_Normal, desc.m_sName);
          vertex.m_Uv[0] = uv(v, 0), vertex.m_Uv[1] = uv(v, 1);
          desc.m_Vertices.push_back(vertex);
        }
        continue;
      }
      // The uv do not change over time, so they are stored once for all frames.
      for (unsigned v = 0; v < mesh.mNumVertices; ++v) desc.m_Uv.insert(desc.m_Uv.end(), {uv(v, 0), uv(v, 1)});
      for (std::size_t f = 0; f < m_Frames.size(); ++f) {
        CMeshPoser::Pose(m_Scene, mesh, *node, m_Frames[f], m_Sampler.MorphWeights(static_cast<int>(f), node), positions,
                         normals);
        // Appending in the same mesh and vertex order as the uv above keeps entry v of every key
        // list on the same vertex as uv pair v.
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
          nModelWrite::ST_GDL_KEY_VERTEX vertex;
          Store(positions[v], normals[v], vertex.m_Position, vertex.m_Normal, desc.m_sName);
          desc.m_Keys[f].push_back(vertex);
        }
      }
    }
    // Frame f carries the number f, the index of its own list in m_Keys.
    for (std::size_t f = 0; f < m_Frames.size(); ++f) desc.m_Frames.push_back({static_cast<std::int32_t>(f), 0.0f});
    return desc;
  }

  // A NaN or an infinity (in the model, or made by the scale) has no place in the game's
  // files: the model is refused, naming the node.
  void Store(const aiVector3D& position, const aiVector3D& normal, float outPosition[3], float outNormal[3],
             const std::string& node) {
    const aiVector3D p = nLeftHanded::Point(position, m_fScale);
    const aiVector3D n = nLeftHanded::Direction(normal);
    for (float value : {p.x, p.y, p.z, n.x, n.y, n.z}) {
      if (!std::isfinite(value)) {
        throw CModelError(m_Scene.Path() + ": node '" + node + "' has a vertex that is not a finite number");
      }
    }
    outPosition[0] = p.x, outPosition[1] = p.y, outPosition[2] = p.z;
    outNormal[0] = n.x, outNormal[1] = n.y, outNormal[2] = n.z;
    // Reached with finite values only, so the bounds cannot pick up a NaN. For an animated model
    // this runs for every frame, and the box covers the whole motion.
    Grow(p);
  }

  const CSceneImport& m_Scene;
  const CAnimationSampler& m_Sampler;
  float m_fScale;
  Poses m_Bind;
  Poses m_Frames;
  bool m_bAny = false;
  float m_Min[3] = {}, m_Max[3] = {};
};

}  // namespace

void CGdlConverter::Convert(const std::string& input, const std::string& output, const ST_GDL_OPTIONS& options) {
  const CSceneImport scene(input);
  const CAnimationSampler sampler(scene.Scene());
  // Tested before CGdlBuild is made, since its constructor samples every frame and Walk poses each
  // mesh for all of them.
  if (options.m_bAnimated && sampler.Clips().empty()) throw CModelError(input + ": the model has no animation");
  CGdlBuild build(scene, sampler, options.m_fScale, options.m_bAnimated);
  nModelWrite::ST_GDL_MODEL_DESC model;
  build.Walk(scene.Scene().mRootNode, model.m_Nodes);
  // Three floats for each sampled frame, all zero.
  if (options.m_bAnimated) model.m_Track.assign(static_cast<std::size_t>(sampler.FrameCount()) * 3, 0.0f);
  float min[3], max[3];
  build.Bounds(min, max);
  nModelWrite::SetBoxFromBounds(model, min, max);
  std::string error;
  if (!nModelWrite::WriteGdlFile(output, model, error)) {
    // The output path is put in front only when the writer's message does not already contain it.
    throw CModelError(error.find(output) == std::string::npos ? output + ": " + error : error);
  }
  if (options.m_bAnimated) {
    const std::size_t dot = output.find_last_of('.');
    const std::size_t slash = output.find_last_of('/');
    // A dot counts as an extension only after the last slash: "out/hero.gdl" gives
    // "out/hero.clips", while "out.v2/hero" has none and gives "out.v2/hero.clips".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    CClipList::Write((hasExtension ? output.substr(0, dot) : output) + ".clips", sampler.Clips());
  }
}
