#pragma once
// Lays every animation of a scene one after another on one frame axis at 30 frames per
// second and poses the scene at any frame of that axis: the model-space transform of every
// node and the morph weights of the nodes' meshes. A scene without animations has one
// frame: its bind pose.
#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

struct ST_CLIP {
  std::string m_sName;
  int m_nAnimation = -1;  // index into the scene's animations
  int m_nFirst = 0;       // first frame on the common axis
  int m_nLast = 0;        // last frame, inclusive
};

class CAnimationSampler {
 public:
  static constexpr double kFramesPerSecond = 30.0;

  explicit CAnimationSampler(const aiScene& scene);

  const std::vector<ST_CLIP>& Clips() const { return m_Clips; }
  int FrameCount() const { return m_nFrameCount; }

  // Model-space transforms (right-handed, as imported) of every node at the frame.
  void Pose(int frame, std::unordered_map<const aiNode*, aiMatrix4x4>& globals) const;
  // The weights of the morph targets of the node's meshes at the frame (empty: none).
  std::vector<float> MorphWeights(int frame, const aiNode* node) const;

 private:
  // The animation and its time in ticks at the frame; animation -1 for the bind pose.
  void Locate(int frame, int& animation, double& ticks) const;
  void PoseNode(const aiNode* node, const aiMatrix4x4& parent, const aiAnimation* animation, double ticks,
                std::unordered_map<const aiNode*, aiMatrix4x4>& globals) const;

  const aiScene& m_Scene;
  std::vector<ST_CLIP> m_Clips;
  int m_nFrameCount = 1;
};
