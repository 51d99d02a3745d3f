#pragma once
// Positions and normals of one mesh in model space (right-handed, as imported) for a pose:
// a skinned mesh blends its vertices by the bone weights (bone transform x inverse bind
// matrix), morph targets are mixed in by their weights first, any other mesh follows its
// node's transform.
#include <assimp/scene.h>

#include <unordered_map>
#include <vector>

#include "tools/model/converter/SceneImport.h"

class CMeshPoser {
 public:
  // Throws CModelError when a bone names no node of the scene.
  static void Pose(const CSceneImport& scene, const aiMesh& mesh, const aiNode& node,
                   const std::unordered_map<const aiNode*, aiMatrix4x4>& globals, const std::vector<float>& morphWeights,
                   std::vector<aiVector3D>& positions, std::vector<aiVector3D>& normals);
};
