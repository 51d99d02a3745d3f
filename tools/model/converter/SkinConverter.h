#pragma once
// An imported skinned scene as the game's skinned model files:
//   base + i + ".skm" for each level of detail (the same mesh in every level): one skeleton
//     sub-object per node with meshes, and the box of the bind pose;
//   base + ".ska": one track, one key per bone and frame, the frames of all clips one after
//     another at 30 frames per second (the bind pose alone when there are no clips); a key
//     is the bone's model-space transform as yaw, pitch, roll and a translation;
//   base + ".trk": the root track text (no root motion: frame count + 1 zero points);
//   base + ".clips": the clip list (name, first frame, last frame per line).
#include <string>

struct ST_SKIN_OPTIONS {
  float m_fScale = 1;
  int m_nLevels = 1;
};

class CSkinConverter {
 public:
  // Throws CModelError naming the input or output file.
  static void Convert(const std::string& input, const std::string& outputBase, const ST_SKIN_OPTIONS& options);
};
