#pragma once
// The bones of a skinned scene in one order shared by the mesh and its animation track:
// every node that some mesh names as a bone, depth first through the scene (parents before
// children). Bone i of a sub-object's point runs uses key i of every frame.
#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "tools/model/converter/SceneImport.h"

class CSkeleton {
 public:
  // Throws CModelError when no mesh has bones or a bone names no node.
  explicit CSkeleton(const CSceneImport& scene);

  std::size_t Count() const { return m_Bones.size(); }
  const aiNode* Bone(std::size_t index) const { return m_Bones[index]; }
  // The index of the bone node of that name, or -1.
  int Find(const std::string& name) const;
  // The nearest bone at or above the node, or -1.
  int Enclosing(const aiNode* node) const;

 private:
  void Collect(const aiNode* node, const std::unordered_map<std::string, bool>& named);

  std::vector<const aiNode*> m_Bones;
  std::unordered_map<std::string, int> m_Index;
};
