#pragma once
// One skeleton sub-object of a ".skm" file from the triangle meshes of a scene node: each
// vertex keeps its four largest bone weights (renormalised), becomes one output vertex of
// the one-, two-, three- or four-bone list (output vertices are ordered list by list and
// the triangles follow them), and each (vertex, bone) pair becomes a point in that bone's
// space (bind-pose vertex x inverse bind matrix), the points grouped bone after bone. A
// mesh without bones is bound whole to the nearest bone above its node.
#include <assimp/scene.h>

#include <unordered_map>

#include "tools/model/converter/SceneImport.h"
#include "tools/model/converter/Skeleton.h"
#include "tools/model/write/SkmWriter.h"

class CSkinMeshBuilder {
 public:
  static constexpr std::size_t kMaxInfluences = 4;

  CSkinMeshBuilder(const CSceneImport& scene, const CSkeleton& skeleton, float scale)
      : m_Scene(scene), m_Skeleton(skeleton), m_fScale(scale) {}

  // bind: model-space transforms of the nodes in the bind pose. Throws CModelError naming
  // the file when a vertex has no weight or a count passes the 16-bit limits.
  nModelWrite::ST_SKM_SKELETON Build(const aiNode& node, const std::unordered_map<const aiNode*, aiMatrix4x4>& bind) const;

 private:
  const CSceneImport& m_Scene;
  const CSkeleton& m_Skeleton;
  float m_fScale;
};
