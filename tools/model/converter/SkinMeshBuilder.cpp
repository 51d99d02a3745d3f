/*
 * Builds a skeleton sub-object in passes that must keep their order. The first gathers the
 * vertices of the node's triangle meshes into one list with their bone influences; the second cuts
 * and renormalises the weights and files each influence under its bone; the third writes the
 * bone-space points and notes each point's number in its influence; the last ones order the
 * vertices by influence count and renumber the triangles. The vertex list ties the passes
 * together, and a broken limit ends the build with an exception.
 */
#include "tools/model/converter/SkinMeshBuilder.h"

#include <algorithm>
#include <vector>

#include "tools/model/converter/LeftHanded.h"
#include "tools/model/converter/MaterialReader.h"
#include "tools/model/converter/ModelError.h"

namespace {

// One bone's pull on one vertex. m_pOffset points into the scene or into Build's rigidOffsets and
// owns nothing; m_nPoint is valid only once the points have been written.
struct ST_INFLUENCE {
  int m_nBone = 0;
  float m_fWeight = 0;
  const aiMatrix4x4* m_pOffset = nullptr;  // mesh space to bone space
  std::size_t m_nPoint = 0;
};

struct ST_SOURCE_VERTEX {
  const aiMesh* m_pMesh = nullptr;
  unsigned m_nId = 0;
  std::vector<ST_INFLUENCE> m_Influences;
};

nModelWrite::ST_SKM_VEC3 Vec(const aiVector3D& v) { return {v.x, v.y, v.z}; }

nModelWrite::ST_SKM_COLOR Colour(const float c[4]) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

nModelWrite::ST_SKM_SKELETON CSkinMeshBuilder::Build(const aiNode& node,
                                                     const std::unordered_map<const aiNode*, aiMatrix4x4>& bind) const {
  const aiScene& scene = m_Scene.Scene();
  const std::string where = m_Scene.Path() + ": node '" + node.mName.C_Str() + "'";
  nModelWrite::ST_SKM_SKELETON out;
  out.name = node.mName.C_Str();
  std::vector<ST_SOURCE_VERTEX> vertices;
  std::vector<aiMatrix4x4> rigidOffsets;  // one per mesh without bones
  // The influences keep pointers to these elements, so the reserve is needed: a reallocation while
  // later meshes are added would leave the earlier pointers dangling.
  rigidOffsets.reserve(node.mNumMeshes);
  std::vector<std::size_t> meshFirst;
  for (unsigned m = 0; m < node.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
    // Stored before the skip below, so that meshFirst[m] stays in step with the node's mesh number
    // m even when a mesh is left out.
    meshFirst.push_back(vertices.size());
    if (!CSceneImport::IsTriangleMesh(mesh)) continue;
    const std::size_t first = vertices.size();
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) vertices.push_back({&mesh, v, {}});
    if (!mesh.HasBones()) {
      const int bone = m_Skeleton.Enclosing(&node);
      if (bone < 0) throw CModelError(where + " has a mesh without bones and no bone above it");
      const aiNode* boneNode = m_Skeleton.Bone(static_cast<std::size_t>(bone));
      // Mesh space to model space by the node, then model space to bone space. Inverse() changes
      // the matrix it is called on, hence the copy of the bind entry.
      rigidOffsets.push_back(aiMatrix4x4(bind.at(boneNode)).Inverse() * bind.at(&node));
      for (std::size_t v = first; v < vertices.size(); ++v) vertices[v].m_Influences.push_back({bone, 1, &rigidOffsets.back()});
      continue;
    }
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      const aiBone& bone = *mesh.mBones[b];
      const int index = m_Skeleton.Find(bone.mName.C_Str());
      for (unsigned w = 0; w < bone.mNumWeights; ++w) {
        const aiVertexWeight& weight = bone.mWeights[w];
        // The negated test also drops a NaN weight, which would spoil the sort and the total
        // below.
        if (weight.mVertexId >= mesh.mNumVertices || !(weight.mWeight > 0)) continue;
        vertices[first + weight.mVertexId].m_Influences.push_back({index, weight.mWeight, &bone.mOffsetMatrix});
      }
    }
  }
  if (vertices.size() > 65535) throw CModelError(where + " has more than 65535 vertices");

  // The four largest weights, renormalised; then the points, bone after bone.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> byBone(m_Skeleton.Count());
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    auto& influences = vertices[v].m_Influences;
    if (influences.empty()) {
      throw CModelError(where + ": vertex " + std::to_string(vertices[v].m_nId) + " of mesh '" +
                        vertices[v].m_pMesh->mName.C_Str() + "' has no bone weight");
    }
    std::stable_sort(influences.begin(), influences.end(),
                     [](const ST_INFLUENCE& a, const ST_INFLUENCE& b) { return a.m_fWeight > b.m_fWeight; });
    if (influences.size() > kMaxInfluences) influences.resize(kMaxInfluences);
    float total = 0;
    for (const ST_INFLUENCE& i : influences) total += i.m_fWeight;
    for (std::size_t i = 0; i < influences.size(); ++i) {
      // The total is above zero because only positive weights were let in. Weights 0.5, 0.2, 0.2,
      // 0.05 and 0.05 lose the last one and are divided by 0.95, so the first becomes about 0.526.
      influences[i].m_fWeight /= total;
      byBone[static_cast<std::size_t>(influences[i].m_nBone)].push_back({v, i});
    }
  }
  std::size_t point = 0;
  // A bone without influences still gets a range, with equal ends, so that boneRanges can be
  // indexed by bone number. Bones with 3, 0 and 2 points give {0, 3}, {3, 3} and {3, 5}.
  for (std::size_t b = 0; b < byBone.size(); ++b) {
    const std::size_t first = point;
    for (const auto& [v, slot] : byBone[b]) {
      ST_SOURCE_VERTEX& vertex = vertices[v];
      ST_INFLUENCE& influence = vertex.m_Influences[slot];
      const aiMesh& mesh = *vertex.m_pMesh;
      const aiMatrix4x4& offset = *influence.m_pOffset;
      out.points.push_back(Vec(nLeftHanded::Point(offset * mesh.mVertices[vertex.m_nId], m_fScale)));
      aiVector3D normal = mesh.mNormals ? mesh.mNormals[vertex.m_nId] : aiVector3D(0, 1, 0);
      aiMatrix3x3 normalMatrix(offset);
      // The inverse transpose keeps a normal at right angles to its surface when the offset scales
      // unevenly; the length is restored afterwards.
      normal = normalMatrix.Inverse().Transpose() * normal;
      out.normals.push_back(Vec(nLeftHanded::Direction(normal.NormalizeSafe())));
      influence.m_nPoint = point++;
    }
    out.boneRanges.push_back({static_cast<std::int32_t>(first), static_cast<std::int32_t>(point)});
  }
  // The point numbers are narrowed to 16 bits below, so the limit is checked first. A vertex may
  // give four points, so 20000 vertices can already exceed it.
  if (point > 65535) throw CModelError(where + " has more than 65535 bone-space points");

  // Output vertices list by list; the triangles are renumbered to follow them.
  std::vector<std::uint16_t> newIndex(vertices.size());
  std::uint16_t next = 0;
  // Each vertex has one to four influences by now and is taken in exactly one pass. Vertices with
  // 2, 1 and 2 influences get the new indices 1, 0 and 2; uv grows in the same order, so uv[i]
  // belongs to output vertex i.
  for (std::size_t count = 1; count <= kMaxInfluences; ++count) {
    for (std::size_t v = 0; v < vertices.size(); ++v) {
      const auto& influences = vertices[v].m_Influences;
      if (influences.size() != count) continue;
      newIndex[v] = next++;
      auto p = [&influences](std::size_t i) { return static_cast<std::uint16_t>(influences[i].m_nPoint); };
      auto w = [&influences](std::size_t i) { return influences[i].m_fWeight; };
      if (count == 1) out.oneBone.push_back(p(0));
      if (count == 2) out.twoBones.push_back({{p(0), p(1)}, {w(0), w(1)}});
      if (count == 3) out.threeBones.push_back({{p(0), p(1), p(2)}, {w(0), w(1), w(2)}});
      if (count == 4) out.fourBones.push_back({{p(0), p(1), p(2), p(3)}, {w(0), w(1), w(2), w(3)}});
      const aiMesh& mesh = *vertices[v].m_pMesh;
      const unsigned id = vertices[v].m_nId;
      out.uv.push_back(mesh.HasTextureCoords(0) ? std::array<float, 2>{mesh.mTextureCoords[0][id].x, mesh.mTextureCoords[0][id].y}
                                                : std::array<float, 2>{0, 0});
    }
  }
  for (unsigned m = 0; m < node.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
    if (!CSceneImport::IsTriangleMesh(mesh)) continue;
    // Only the start of a material's indices is stored in 16 bits, so the count is tested before
    // this mesh adds its own.
    if (out.indices.size() > 65535) throw CModelError(where + " has too many triangles for its materials");
    const ST_MODEL_MATERIAL source = CMaterialReader::Read(*scene.mMaterials[mesh.mMaterialIndex], m_Scene.Path());
    nModelWrite::ST_SKM_MATERIAL material;
    material.diffuse = Colour(source.m_Diffuse);
    material.ambient = Colour(source.m_Ambient);
    material.specular = Colour(source.m_Specular);
    material.emissive = Colour(source.m_Emissive);
    material.power = source.m_fPower;
    material.texture = source.m_sTexture;
    material.startIndex = static_cast<std::uint16_t>(out.indices.size());
    out.materials.push_back(material);
    // Mirroring z turns the winding; swapping two corners keeps the fronts clockwise.
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      for (unsigned corner : {0u, 2u, 1u}) out.indices.push_back(newIndex[meshFirst[m] + mesh.mFaces[f].mIndices[corner]]);
    }
  }
  return out;
}
