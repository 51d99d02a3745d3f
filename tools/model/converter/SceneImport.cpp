/*
 * Loads a scene, refuses one that the converters could not use, and indexes its nodes by name for
 * FindNode. The importer member owns the scene, so the scene, its meshes and the indexed node
 * pointers live only as long as this object.
 */
#include "tools/model/converter/SceneImport.h"

#include <assimp/postprocess.h>

#include <filesystem>

#include "tools/model/converter/ModelError.h"

namespace {

void IndexNodes(const aiNode* node, std::unordered_map<std::string, const aiNode*>& nodes) {
  // emplace keeps the first entry, so among nodes of equal name the first in depth-first order is
  // found.
  nodes.emplace(node->mName.C_Str(), node);
  for (unsigned i = 0; i < node->mNumChildren; ++i) IndexNodes(node->mChildren[i], nodes);
}

}  // namespace

CSceneImport::CSceneImport(const std::string& path) : m_sPath(path) {
  std::error_code error;
  // The overload with an error code returns false instead of throwing, so a bad path also ends in
  // a CModelError.
  if (!std::filesystem::is_regular_file(path, error)) throw CModelError(path + ": no such file");
  // Bones keep all their weights here: the skin converter cuts them to four itself.
  const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                         aiProcess_FlipUVs | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
  m_pScene = m_Importer.ReadFile(path, flags);
  if (!m_pScene || !m_pScene->mRootNode) {
    throw CModelError(path + ": cannot read the model: " + m_Importer.GetErrorString());
  }
  if (m_pScene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) throw CModelError(path + ": the model is incomplete");
  bool triangles = false;
  for (unsigned i = 0; i < m_pScene->mNumMeshes; ++i) triangles = triangles || IsTriangleMesh(*m_pScene->mMeshes[i]);
  if (!triangles) throw CModelError(path + ": the model has no triangle meshes");
  IndexNodes(m_pScene->mRootNode, m_Nodes);
}

const aiNode* CSceneImport::FindNode(const std::string& name) const {
  const auto found = m_Nodes.find(name);
  return found == m_Nodes.end() ? nullptr : found->second;
}

aiMatrix4x4 CSceneImport::GlobalTransform(const aiNode* node) {
  // Starts as the identity and multiplies each ancestor on the left: node C under parent P gives P
  // * C. A null node gives the identity.
  aiMatrix4x4 result;
  for (; node; node = node->mParent) result = node->mTransformation * result;
  return result;
}

bool CSceneImport::IsTriangleMesh(const aiMesh& mesh) {
  // Triangulated polygons keep a flag that says so; points, lines or polygons left over
  // make the mesh something else.
  const unsigned others = aiPrimitiveType_POINT | aiPrimitiveType_LINE | aiPrimitiveType_POLYGON;
  // A mesh that mixes triangles with lines fails as a whole, as does one without faces or
  // vertices.
  return (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0 && (mesh.mPrimitiveTypes & others) == 0 &&
         mesh.mNumFaces > 0 && mesh.mNumVertices > 0;
}
