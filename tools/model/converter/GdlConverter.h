#pragma once
// An imported scene as a ".gdl" model: every node with meshes becomes a model node (its
// meshes merged, one material per mesh, one level of detail, vertices in model space, the
// pivot at the node's origin), nodes without meshes hand their children to the nearest
// node above that has some. The box block holds the bounds of all vertices. Animated, the
// scene's clips are sampled at 30 frames per second into one key frame per frame, with a
// root track of zeros and the clip list beside the model.
#include <string>

struct ST_GDL_OPTIONS {
  float m_fScale = 1;
  bool m_bAnimated = false;
};

class CGdlConverter {
 public:
  // Throws CModelError naming the input or output file.
  static void Convert(const std::string& input, const std::string& output, const ST_GDL_OPTIONS& options);
};
