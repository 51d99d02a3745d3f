/*
 * Computes a mesh's posed positions and normals in two stages: morph targets change a copy of the
 * source vertices, then either the node's transform or the weighted bones carry that copy into
 * model space. The caller supplies the global transforms, which must contain the node, or every
 * bone's node for a skinned mesh.
 */
#include "tools/model/converter/MeshPoser.h"

#include "tools/model/converter/ModelError.h"

namespace {

aiVector3D TransformDirection(const aiMatrix4x4& m, const aiVector3D& v) {
  // The 3x3 part drops the translation, which must not shift a direction.
  return aiMatrix3x3(m) * v;
}

}  // namespace

void CMeshPoser::Pose(const CSceneImport& scene, const aiMesh& mesh, const aiNode& node,
                      const std::unordered_map<const aiNode*, aiMatrix4x4>& globals,
                      const std::vector<float>& morphWeights, std::vector<aiVector3D>& positions,
                      std::vector<aiVector3D>& normals) {
  const unsigned count = mesh.mNumVertices;
  std::vector<aiVector3D> base(mesh.mVertices, mesh.mVertices + count);
  std::vector<aiVector3D> baseNormals(count, aiVector3D(0, 1, 0));
  if (mesh.mNormals) baseNormals.assign(mesh.mNormals, mesh.mNormals + count);
  for (unsigned t = 0; t < mesh.mNumAnimMeshes && t < morphWeights.size(); ++t) {
    const aiAnimMesh& target = *mesh.mAnimMeshes[t];
    const float weight = morphWeights[t];
    if (weight == 0 || target.mNumVertices != count) continue;
    for (unsigned v = 0; v < count; ++v) {
      // Differences are taken from the untouched source, so the targets add up independently: x =
      // 2 with a target of 4 at weight 0.5 gives 3.
      if (target.mVertices) base[v] += (target.mVertices[v] - mesh.mVertices[v]) * weight;
      if (target.mNormals && mesh.mNormals) baseNormals[v] += (target.mNormals[v] - mesh.mNormals[v]) * weight;
    }
  }
  positions.assign(count, aiVector3D());
  normals.assign(count, aiVector3D());
  if (!mesh.HasBones()) {
    const aiMatrix4x4& global = globals.at(&node);
    for (unsigned v = 0; v < count; ++v) {
      positions[v] = global * base[v];
      normals[v] = TransformDirection(global, baseNormals[v]).NormalizeSafe();
    }
    return;
  }
  std::vector<float> total(count, 0.0f);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone& bone = *mesh.mBones[b];
    const aiNode* boneNode = scene.FindNode(bone.mName.C_Str());
    if (!boneNode) throw CModelError(scene.Path() + ": bone '" + bone.mName.C_Str() + "' names no node");
    // The offset matrix takes a vertex from mesh space to the bone's space, and the bone's global
    // transform takes it on to model space. The mesh node's own transform therefore plays no part.
    const aiMatrix4x4 skin = globals.at(boneNode) * bone.mOffsetMatrix;
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight& weight = bone.mWeights[w];
      if (weight.mVertexId >= count) continue;
      positions[weight.mVertexId] += (skin * base[weight.mVertexId]) * weight.mWeight;
      normals[weight.mVertexId] += TransformDirection(skin, baseNormals[weight.mVertexId]) * weight.mWeight;
      total[weight.mVertexId] += weight.mWeight;
    }
  }
  for (unsigned v = 0; v < count; ++v) {
    // Dividing by the sum corrects weights that do not add up to 1: 0.3 and 0.3 act like 0.5 and
    // 0.5. Normals need no division because they are normalised.
    if (total[v] > 0) positions[v] /= total[v];
    normals[v].NormalizeSafe();
  }
}
