/*
 * Numbers the bones in two passes: the constructor gathers the bone names used by triangle meshes,
 * then Collect walks the node tree and gives each such name the next index. m_Bones and m_Index
 * are filled together and map index to node and name to index.
 */
#include "tools/model/converter/Skeleton.h"

#include "tools/model/converter/ModelError.h"

CSkeleton::CSkeleton(const CSceneImport& scene) {
  const aiScene& source = scene.Scene();
  std::unordered_map<std::string, bool> named;
  for (unsigned m = 0; m < source.mNumMeshes; ++m) {
    const aiMesh& mesh = *source.mMeshes[m];
    if (!CSceneImport::IsTriangleMesh(mesh)) continue;
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      const std::string name = mesh.mBones[b]->mName.C_Str();
      if (!scene.FindNode(name)) throw CModelError(scene.Path() + ": bone '" + name + "' names no node");
      named[name] = true;
    }
  }
  if (named.empty()) throw CModelError(scene.Path() + ": the model has no skin (no mesh has bones)");
  Collect(source.mRootNode, named);
}

void CSkeleton::Collect(const aiNode* node, const std::unordered_map<std::string, bool>& named) {
  const std::string name = node->mName.C_Str();
  // A repeated name keeps its first node in depth-first order, the same one that
  // CSceneImport::FindNode returns.
  if (named.count(name) && !m_Index.count(name)) {
    m_Index[name] = static_cast<int>(m_Bones.size());
    m_Bones.push_back(node);
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) Collect(node->mChildren[i], named);
}

int CSkeleton::Find(const std::string& name) const {
  const auto found = m_Index.find(name);
  return found == m_Index.end() ? -1 : found->second;
}

int CSkeleton::Enclosing(const aiNode* node) const {
  for (; node; node = node->mParent) {
    const int index = Find(node->mName.C_Str());
    // The name alone is not enough: a node that merely shares a bone's name is passed over and the
    // search goes on upwards.
    if (index >= 0 && m_Bones[static_cast<std::size_t>(index)] == node) return index;
  }
  return -1;
}
