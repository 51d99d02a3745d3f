#pragma once
// An imported skinned scene as the game's skinned model files:
//   base + i + ".skm" for each level of detail (the same mesh in every level): one skeleton
//     sub-object per node with meshes, or one matrix sub-object per node named a rigid
//     part, and the box of the bind pose;
//   base + ".ska": track 0 with one key per bone and frame, the frames of all clips one
//     after another at 30 frames per second (the bind pose alone when there are no clips);
//     a key is the bone's model-space transform as yaw, pitch, roll and a translation. Then
//     one track per rigid part, one key per frame: its bone's key with the translation
//     negated, because the game draws a matrix sub-object with its bone's matrix times
//     diag(-1, -1, -1, 1); the part's vertices are its bone-space points negated, so that it
//     is drawn exactly where the skinned part would be;
//   base + ".trk": the root track text (no root motion: frame count + 1 zero points);
//   base + ".clips": the clip list (name, first frame, last frame per line).
#include <string>
#include <vector>

struct ST_SKIN_OPTIONS {
  float m_fScale = 1;
  int m_nLevels = 1;
  // Names of mesh nodes written as rigid parts; each must be bound wholly to one bone.
  std::vector<std::string> m_RigidParts;
};

class CSkinConverter {
 public:
  // Throws CModelError naming the input or output file (also for a rigid part that is
  // missing or bound to more than one bone).
  static void Convert(const std::string& input, const std::string& outputBase, const ST_SKIN_OPTIONS& options);
};
